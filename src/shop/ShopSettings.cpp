/*
 * Turns the JSON shop catalogue into the list of offers and collects readable notes about the
 * mistakes it finds, carrying on past them where it can. Load reads and parses the file and hands
 * the value to ReadJson, which fills one offer per entry through ReadOffer and the Visit tables,
 * then checks rules that span several fields or offers. A bad field costs only that field, but an
 * entry that is no object, or a paid offer with an unusable or repeated id, is left out. The new
 * list replaces IAPS in one move at the end, so pointers got from Find before a reload must not be
 * used after it.
 */
#include "shop/ShopSettings.h"

#include <algorithm>
#include <set>

#include "engine/io/Files.h"

namespace pellix {
namespace {

using Json = nlohmann::json;

// Every designer number of an offer with the range the game accepts, in file order.
template <typename Visit>
void VisitNumbers(IAP& o, Visit&& f) {
    constexpr int32_t kLevels = 1'000'000;
// The member's name doubles as the JSON key, so renaming a member listed below also changes the
// key the file must use.
#define PELLIX_RANGE(name, lowest, highest) f(#name, o.name, lowest, highest)
    PELLIX_RANGE(coinAmount, 0, 10'000'000);
    // The longest value, 24 * 90 = 2160 hours, comes to 129,600 minutes, well inside int32_t.
    PELLIX_RANGE(hoursUnlimitedLives, 0, 24 * 90);  // a season; granted as minutes
    PELLIX_RANGE(booster1, 0, 10'000);
    PELLIX_RANGE(booster2, 0, 10'000);
    PELLIX_RANGE(bonus1, 0, 10'000);
    PELLIX_RANGE(bonus2, 0, 10'000);
    PELLIX_RANGE(bonus3, 0, 10'000);
    PELLIX_RANGE(impulsiveOfferLifetime, 0, 24 * 30);  // hours
    PELLIX_RANGE(minLevel, 0, kLevels);
    PELLIX_RANGE(maxLevel, 0, kLevels);
    PELLIX_RANGE(minPurchases, 0, 10'000);
    PELLIX_RANGE(maxPurchases, 0, 10'000);
#undef PELLIX_RANGE
}

// Key and member are paired by hand here, unlike the numbers; a new flag is read from the file
// only once it has a line in this table.
template <typename Visit>
void VisitFlags(IAP& o, Visit&& f) {
    f("isPaidOffer", o.isPaidOffer);
    f("impulsiveOffer", o.impulsiveOffer);
    f("appearsOnlyInWidget", o.appearsOnlyInWidget);
    f("canOnlyBePurchasedOnce", o.canOnlyBePurchasedOnce);
    f("largePack", o.largePack);
}

template <typename Visit>
void VisitTexts(IAP& o, Visit&& f) {
    f("name", o.name);
    f("googlePlayID", o.googlePlayID);
    f("appleID", o.appleID);
    f("defaultPrice", o.defaultPrice);
    f("largePackTitle", o.largePackTitle);
    f("largePackTitleLoc", o.largePackTitleLoc);
    f("largePackImg", o.largePackImg);
    f("tagText", o.tagText);
    f("tagTextLoc", o.tagTextLoc);
    f("buttonImage", o.buttonImage);
    f("coinSprite", o.coinSprite);
}

// Accepts 0229, since February counts 29 days whatever the year, and refuses 0230. The digits are
// checked before the arithmetic, and the month before it indexes kDays, so text such as "1300"
// never reads past the table.
bool IsDayOfYear(const std::string& mmdd) {
    if (mmdd.size() != 4 ||
        !std::all_of(mmdd.begin(), mmdd.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int month = (mmdd[0] - '0') * 10 + (mmdd[1] - '0');
    const int day = (mmdd[2] - '0') * 10 + (mmdd[3] - '0');
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

// Fills `o` from one entry. A missing key is silent and leaves the field as the caller passed it;
// a value of the wrong type or range does the same but adds a note starting with `who`.
void ReadOffer(const Json& entry, IAP& o, const std::string& who, std::vector<std::string>& notes) {
    auto note = [&](const std::string& text) { notes.push_back(who + ": " + text); };
    VisitTexts(o, [&](const char* key, std::string& field) {
        auto it = entry.find(key);
        if (it == entry.end()) return;
        if (it->is_string())
            field = it->get<std::string>();
        else
            note("\"" + std::string(key) + "\" must be a text");
    });
    VisitFlags(o, [&](const char* key, bool& field) {
        auto it = entry.find(key);
        if (it == entry.end()) return;
        if (it->is_boolean())
            field = it->get<bool>();
        else
            note("\"" + std::string(key) + "\" must be true or false");
    });
    VisitNumbers(o, [&](const char* key, int32_t& field, int32_t lowest, int32_t highest) {
        auto it = entry.find(key);
        if (it == entry.end()) return;
        // The range is tested on 64 bits before narrowing, so 4294967297 is refused rather than
        // wrapping to 1. A number written as 2.0 is a float to the JSON library and is refused
        // too.
        if (it->is_number_integer() && it->get<int64_t>() >= lowest &&
            it->get<int64_t>() <= highest) {
            field = static_cast<int32_t>(it->get<int64_t>());
            return;
        }
        // The field is still untouched here, so the note can quote it as the value in use. The
        // replace handler keeps dump from throwing on text that is not valid UTF-8.
        note("\"" + std::string(key) + "\" is " +
             it->dump(-1, ' ', false, Json::error_handler_t::replace) +
             "; it must be a whole number from " + std::to_string(lowest) + " to " +
             std::to_string(highest) + ", so " + std::to_string(field) + " is used");
    });
    for (const char* key : {"bgColor", "textContainerColor"}) {
        auto it = entry.find(key);
        if (it == entry.end()) continue;
        // A value that is not a string becomes an empty optional, so it shares the note for a
        // string that does not parse as a colour.
        auto color = it->is_string() ? engine::Color::FromHex(it->get<std::string>())
                                     : std::optional<engine::Color>{};
        if (!color) {
            note("\"" + std::string(key) + "\" must be a colour like \"#ffcc00\"");
            continue;
        }
        (std::string_view(key) == "bgColor" ? o.bgColor : o.textContainerColor) = *color;
    }
    // The list is taken whole or not at all: [1, 3, 9] stops at 9 and the collected 1 and 3 are
    // dropped, leaving daysOfWeek as it was. A value that is no array loops over an empty one,
    // with `ok` already false.
    if (auto it = entry.find("daysOfWeek"); it != entry.end()) {
        std::vector<int32_t> days;
        bool ok = it->is_array();
        for (const auto& d : ok ? *it : Json::array()) {
            if (!d.is_number_integer() || d.get<int64_t>() < 1 || d.get<int64_t>() > 7) {
                ok = false;
                break;
            }
            days.push_back(static_cast<int32_t>(d.get<int64_t>()));
        }
        if (ok)
            o.daysOfWeek = std::move(days);
        else
            note(
                "\"daysOfWeek\" must list weekdays from 1 (Monday) to 7 (Sunday); the offer is "
                "shown on every weekday");
    }
    if (auto it = entry.find("daysOfYear"); it != entry.end()) {
        std::vector<std::string> dates;
        bool ok = it->is_array();
        for (const auto& d : ok ? *it : Json::array()) {
            // The type test must come first, because get<std::string> throws on a value that is
            // not a string.
            if (!d.is_string() || !IsDayOfYear(d.get<std::string>())) {
                ok = false;
                break;
            }
            dates.push_back(d.get<std::string>());
        }
        if (ok)
            o.daysOfYear = std::move(dates);
        else
            note(
                "\"daysOfYear\" must list dates as \"MMDD\" (month 01-12, a day the month "
                "has); the offer is shown on every date");
    }
    // Only the type is checked here; whether a paid offer has such an id is known once ReadJson
    // has read the whole list.
    if (auto it = entry.find("neededIAPtoShow"); it != entry.end()) {
        std::vector<std::string> ids;
        bool ok = it->is_array();
        for (const auto& d : ok ? *it : Json::array()) {
            if (!d.is_string()) {
                ok = false;
                break;
            }
            ids.push_back(d.get<std::string>());
        }
        if (ok)
            o.neededIAPtoShow = std::move(ids);
        else
            note("\"neededIAPtoShow\" must list product ids");
    }
}

}  // namespace

// Lower-case letters, digits, '_' and '.', at most 100 characters, starting with a letter or
// digit: "coins.pack_1" passes, "_coins" and "Coins" do not. The empty test also guards the call
// to front().
bool IsProductId(std::string_view id) {
    if (id.empty() || id.size() > 100) return false;
    auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!plain(id.front())) return false;
    return std::all_of(id.begin(), id.end(),
                       [&](char c) { return plain(c) || c == '_' || c == '.'; });
}

// Free offers are searched too, and the first match in list order wins. The pointer refers into
// IAPS and lasts only as long as that vector is left unchanged.
const IAP* ShopSettings::Find(std::string_view productId) const {
    for (const auto& o : IAPS)
        if (o.googlePlayID == productId) return &o;
    return nullptr;
}

IAP* ShopSettings::Find(std::string_view productId) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this overload runs only on a non-const object.
    return const_cast<IAP*>(std::as_const(*this).Find(productId));
}

void ShopSettings::ReadJson(const nlohmann::json& value, std::vector<std::string>* problems) {
    std::vector<std::string> notes;
    // Each way out goes through here. Notes are appended, so whatever the caller's list already
    // holds is kept, and a null `problems` discards them.
    auto finish = [&] {
        if (problems) problems->insert(problems->end(), notes.begin(), notes.end());
    };
    if (!value.is_object()) {
        notes.push_back("not a JSON object");
        return finish();
    }
    // Read before the offers because the slot check on each offer compares against it.
    if (auto it = value.find("largeBlockSlots"); it != value.end()) {
        if (it->is_number_integer() && it->get<int64_t>() >= 1 && it->get<int64_t>() <= 6)
            largeBlockSlots = static_cast<int32_t>(it->get<int64_t>());
        else
            notes.push_back("\"largeBlockSlots\" must be a whole number from 1 to 6, so " +
                            std::to_string(largeBlockSlots) + " is used");
    }
    auto list = value.find("IAPS");
    if (list == value.end() || !list->is_array()) {
        notes.push_back("\"IAPS\" must list the offers");
        IAPS.clear();
        return finish();
    }
    std::vector<IAP> read;
    std::set<std::string> paidIds;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        // Counts from 0 over the entries of the file, including those left out, so the number in a
        // note matches the position in the file.
        std::string who = "offer " + std::to_string(i);
        if (!entry.is_object()) {
            notes.push_back(who + " is not an object; left out");
            continue;
        }
        if (auto n = entry.find("name"); n != entry.end() && n->is_string())
            who += " (" + n->get<std::string>() + ")";
        IAP offer;
        ReadOffer(entry, offer, who, notes);
        if (offer.isPaidOffer) {
            // The id is the product the store sells and the key of the player's purchase list:
            // an offer without a usable one could never be bought, and a second offer with the
            // same id would be granted by the first one's purchase.
            if (!IsProductId(offer.googlePlayID)) {
                notes.push_back(who + ": \"googlePlayID\" \"" + offer.googlePlayID +
                                "\" is not a store product id (a-z, 0-9, '_' and '.'); left out");
                continue;
            }
            // Reached only with a valid id, and nothing further down drops the offer, so paidIds
            // ends up holding exactly the ids of the paid offers kept.
            if (!paidIds.insert(offer.googlePlayID).second) {
                notes.push_back(who + ": \"googlePlayID\" \"" + offer.googlePlayID +
                                "\" is used by an earlier offer; left out");
                continue;
            }
        } else if (offer.impulsiveOffer) {
            notes.push_back(who + ": a free offer cannot be impulsive; it is only listed");
            // Cleared before the slot check, so a free offer is measured against the large block
            // only if it is a large pack.
            offer.impulsiveOffer = false;
        }
        if (offer.appearsOnlyInWidget && offer.impulsiveOfferLifetime == 0)
            notes.push_back(who +
                            ": a widget-only offer needs \"impulsiveOfferLifetime\" above 0; "
                            "it is never shown");
        // The result only adds a note; the offer keeps all its contents. With 4 slots, an offer of
        // 5 kinds is noted and one of 4 is not.
        const size_t kinds = offer.ContentItems().size();
        if ((offer.largePack || offer.impulsiveOffer) &&
            kinds > static_cast<size_t>(largeBlockSlots))
            notes.push_back(who + ": holds " + std::to_string(kinds) +
                            " kinds of items but a large block has " +
                            std::to_string(largeBlockSlots) +
                            " slots; the last ones are granted but not shown");
        read.push_back(std::move(offer));
    }
    // A second pass, so an offer may need one that stands later in the file.
    for (const auto& offer : read)
        for (const auto& needed : offer.neededIAPtoShow)
            if (!paidIds.count(needed))
                notes.push_back("offer " + offer.name + ": \"neededIAPtoShow\" names \"" + needed +
                                "\", which no paid offer sells; that condition can never hold");
    IAPS = std::move(read);
    finish();
}

// `ok` means there was nothing to note, not that offers were loaded: one coinAmount out of range
// makes it false although the offers are in `out`. Callers that want the reasons read `problems`.
ShopSettings::LoadResult ShopSettings::Load(const std::filesystem::path& file, ShopSettings& out) {
    LoadResult result;
    const std::string shown = file.filename().string();
    auto text = engine::Files::ReadText(file);
    if (!text) {
        result.problems.push_back(shown + ": missing or unreadable; the shop has no offers");
        out.IAPS.clear();
        result.ok = false;
        return result;
    }
    // With exceptions off, a syntax error gives a discarded value instead of a throw, which the
    // next test turns into a note and an empty list.
    Json value = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        result.problems.push_back(shown + ": not valid JSON; the shop has no offers");
        out.IAPS.clear();
        result.ok = false;
        return result;
    }
    std::vector<std::string> problems;
    out.ReadJson(value, &problems);
    for (auto& p : problems)
        result.problems.push_back(shown + ": " + p);
    result.ok = result.problems.empty();
    return result;
}

}  // namespace pellix
