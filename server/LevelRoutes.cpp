/*
 * Serves stored level files over HTTP and takes in new ones through a password-checked form. An
 * upload's query string and body are gathered into one multimap, which keeps repeated names so
 * that duplicates can be refused. The gate then judges the client and password, the fields are
 * checked and rewritten as a level record, and only that text reaches the store. Each stage that
 * fails ends the request with its own status and a plain-text reason. The routes hold the store
 * and the gate by reference, so both must outlive the server.
 */
#include "server/LevelRoutes.h"

#include <httplib.h>

#include <cstdio>

#include "data/LevelData.h"
#include "editor/LevelIds.h"
#include "editor/OutsideJson.h"

namespace pellix::server {

namespace {

Reply Refuse(std::string why) {
    return {400, std::move(why) + "\n"};
}

// The one value of a field that must appear exactly once.
const std::string* Single(const std::multimap<std::string, std::string>& fields,
                          const std::string& name) {
    // Absent and repeated fields both give null. The pointer returned leads into the caller's map
    // and is good only as long as that map is.
    if (fields.count(name) != 1) return nullptr;
    return &fields.find(name)->second;
}

bool IsLoopback(const std::string& address) {
    // The last form is how an IPv6 socket that also takes IPv4 reports a local IPv4 peer.
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

}  // namespace

CheckedUpload CheckUploadFields(const std::multimap<std::string, std::string>& fields) {
    CheckedUpload c;
    const std::string* id = Single(fields, "id");
    const std::string* data = Single(fields, "data");
    if (id == nullptr) {
        c.refusal = Refuse("the form needs exactly one \"id\" field");
        return c;
    }
    if (data == nullptr) {
        c.refusal = Refuse("the form needs exactly one \"data\" field");
        return c;
    }
    const auto level = PellixEditor::ParseUploadId(*id);
    // This asks whether the text parsed at all, not which number came out; an empty id is an
    // accepted form.
    if (!level) {
        c.refusal = Refuse("\"id\" must be empty or a level number of 1 to 5 digits");
        return c;
    }
    // Measured before parsing, so an oversized text never costs a parse.
    if (data->size() > kMaxLevelBytes) {
        c.refusal = Refuse("\"data\" is larger than 1 MiB");
        return c;
    }
    const auto value = PellixEditor::ParseOutsideJson(*data);
    if (value.is_discarded() || !value.is_object()) {
        c.refusal = Refuse("\"data\" is not a JSON object");
        return c;
    }
    LevelData record;
    std::vector<std::string> problems;
    // Faults found while reading and faults in the finished record go into one list, so a single
    // refusal names both kinds.
    record.ReadJson(value, &problems);
    for (const auto& p : record.BuildProblems(false))
        problems.push_back(p);
    if (!problems.empty()) {
        std::string why = "\"data\" is not a level record:";
        for (const auto& p : problems)
            why += " " + p + ";";
        // Drops the last semicolon: problems "a" and "b" end as "record: a; b".
        why.pop_back();
        c.refusal = Refuse(why);
        return c;
    }
    c.ok = true;
    c.level = *level;
    // Stored in the record's own form: what nginx hands out is exactly what the level reader
    // accepted, whatever spacing or extra members the upload carried.
    c.json = record.ToJson();
    return c;
}

Reply HandleUpload(LevelStore& store, UploadGate& gate, const UploadRequest& request) {
    // The gate comes first, so a client without the password hears nothing about its fields and
    // cannot reach the store.
    switch (gate.Check(request.client, request.password)) {
        case UploadGate::Verdict::Disabled:
            return {403, "uploads are switched off on this server\n"};
        case UploadGate::Verdict::Denied:
            return {403, "wrong password\n"};
        case UploadGate::Verdict::Limited:
            return {429, "too many wrong passwords; try again later\n"};
        case UploadGate::Verdict::Allowed:
            break;
    }
    CheckedUpload checked = CheckUploadFields(request.fields);
    if (!checked.ok) return checked.refusal;
    const SaveResult saved = store.Save(checked.level, checked.json);
    if (!saved.ok) {
        // The store's own error goes to the log; the client gets only a general sentence.
        std::fprintf(stderr, "pellix-server: upload not stored: %s\n", saved.error.c_str());
        return {500, "the level could not be stored\n"};
    }
    std::fprintf(stderr, "pellix-server: stored %s\n", LevelStore::FileName(saved.level).c_str());
    // The body is the bare number the store reports, with no newline or other words, so a caller
    // can parse it directly.
    return {200, std::to_string(saved.level)};
}

void InstallRoutes(httplib::Server& server, LevelStore& store, UploadGate& gate,
                   RouteOptions options) {
    server.set_payload_max_length(kMaxBodyBytes);
    // Only the names the store writes: a request can never name another file.
    server.Get(R"(/games/pellix/levels/(_levels|[0-9]{5})\.json)",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   // Group 1 is the name without its extension: a request for 00012.json captures
                   // "00012", and the suffix is put back here.
                   const auto bytes = store.Read(req.matches[1].str() + ".json");
                   if (!bytes) {
                       res.status = 404;
                       res.set_content("no such level\n", "text/plain");
                       return;
                   }
                   res.set_content(*bytes, "application/json");
               });
    // The body is read here rather than by the library, whose own form parsing refuses
    // url-encoded bodies beyond a few kilobytes (a level is larger).
    server.Post("/games/pellix/save_level.php", [&store, &gate, options](
                                                    const httplib::Request& req,
                                                    httplib::Response& res,
                                                    const httplib::ContentReader& reader) {
        UploadRequest up;
        up.client = req.remote_addr;
        // The header replaces the peer address only when the option is on and the connection comes
        // from this machine, as from a local proxy. Any other peer is judged under its own
        // address, whatever header it sends.
        if (options.trustProxyHeader && IsLoopback(req.remote_addr) && req.has_header("X-Real-IP"))
            up.client = req.get_header_value("X-Real-IP");
        up.password = req.get_header_value("password");
        for (const auto& [k, v] : req.params)
            up.fields.emplace(k, v);  // the query string: counted, so a second "id" is refused
        // Counts bytes over the whole body, so many small parts meet the same limit as one large
        // part.
        size_t total = 0;
        bool tooLarge = false;
        if (req.is_multipart_form_data()) {
            std::string name, value;
            bool open = false;
            reader(
                [&](const httplib::MultipartFormData& file) {
                    // A part's content may come in several pieces with no end signal, so a field
                    // is stored when the next one begins. With "id" then "data", the header of
                    // "data" stores "id".
                    if (open) up.fields.emplace(name, value);
                    name = file.name;
                    value.clear();
                    open = true;
                    return true;
                },
                [&](const char* data, size_t n) {
                    total += n;
                    // Sets the flag and returns false in one step, which tells the library to stop
                    // reading.
                    if (total > kMaxBodyBytes) return !(tooLarge = true);
                    value.append(data, n);
                    return true;
                });
            // No header follows the last part, so it is stored here; after an overflow its value
            // is incomplete and is left out.
            if (open && !tooLarge) up.fields.emplace(name, value);
        } else {
            std::string body;
            reader([&](const char* data, size_t n) {
                total += n;
                if (total > kMaxBodyBytes) return !(tooLarge = true);
                body.append(data, n);
                return true;
            });
            if (!tooLarge) {
                httplib::Params form;
                // Splits and decodes the pairs: "id=12&data=%7B%7D" gives "12" and "{}".
                httplib::detail::parse_query_text(body, form);
                for (const auto& [k, v] : form)
                    up.fields.emplace(k, v);
            }
        }
        // An oversized body is answered here without asking the gate or using the fields gathered
        // so far.
        Reply r = tooLarge ? Reply{400, "the upload is larger than 1 MiB\n"}
                           : HandleUpload(store, gate, up);
        res.status = r.status;
        res.set_content(r.body, "text/plain");
    });
}

}  // namespace pellix::server
