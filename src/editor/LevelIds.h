#pragma once
// Level numbers as the level server and the editor's files spell them: five digits, zero-padded
// ("00012"), and the file names and list entries they appear in ("00012.json").
#include <optional>
#include <string>
#include <string_view>

namespace PellixEditor {

// 12 -> "00012"; numbers of more than five digits are written unpadded.
std::string LevelIntToString(int level);

// The level number of a list entry or file name: the part before the first '.', when it is all
// decimal digits (at most nine) and names a level from 1 on. "00012.json" -> 12; "notes.txt",
// ".json", "0.json", "12a.json" -> nullopt.
std::optional<int> LevelNumberOfName(std::string_view name);

// The upload form's "id": empty (a new level) or one to five decimal digits naming a level from
// 1 on. Returns the number (0 for empty), or nullopt for anything else, so no text that is not a
// plain level number ever reaches a file name.
std::optional<int> ParseUploadId(std::string_view id);

}  // namespace PellixEditor
