// Cuts an animal's rendered layers down to what they draw and writes the built puppet folder.
//
//   pellix_animal_trim --rig assets/animals/Tiger/rig.json --layers <dir> --out
//   <generated>/animals/tiger
//
// <dir> holds, for every part of the rig, <part>.1x.png and <part>.2x.png: the whole canvas
// rendered with only that part showing (the build renders them with rsvg-convert). Each pair is
// trimmed to one rectangle that covers the drawing at both densities, so the 2x picture is
// exactly twice the 1x one and both sit on the same "rect" of the canvas. Writes
// <out>/1x/<part>.png, <out>/2x/<part>.png and <out>/rig.json (the source rig with "image" and
// "rect" per part).

#include <png.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;  // straight (not premultiplied) alpha, rows top down
};

struct Box {
    unsigned x0, y0, x1, y1;  // half-open
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

bool ReadPng(const fs::path& file, Picture* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        *error = file.string() + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        *error = file.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePng(const fs::path& file, const Picture& picture, const Box& box, std::string* error) {
    const unsigned w = box.x1 - box.x0, h = box.y1 - box.y0;
    std::vector<unsigned char> cut(size_t(w) * h * 4);
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(&cut[size_t(y) * w * 4],
                    &picture.rgba[(size_t(box.y0 + y) * picture.width + box.x0) * 4],
                    size_t(w) * 4);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, file.c_str(), 0, cut.data(), 0, nullptr)) {
        *error = file.string() + ": " + image.message;
        return false;
    }
    return true;
}

// The smallest box holding every pixel that is not fully transparent.
Box InkBox(const Picture& p) {
    Box b{p.width, p.height, 0, 0};
    for (unsigned y = 0; y < p.height; ++y) {
        const unsigned char* row = &p.rgba[size_t(y) * p.width * 4];
        for (unsigned x = 0; x < p.width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x + 1);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y + 1);
        }
    }
    return b;
}

bool ReadText(const fs::path& file, std::string* text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return bool(in) || in.eof();
}

bool WriteText(const fs::path& file, const std::string& text) {
    // Written beside the target and renamed, so an interrupted build never leaves half a rig.
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!(out << text)) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

int Run(const fs::path& rigFile, const fs::path& layers, const fs::path& out) {
    std::string text, error;
    if (!ReadText(rigFile, &text)) {
        std::cerr << rigFile.string() << ": cannot read\n";
        return 1;
    }
    nlohmann::json rig = nlohmann::json::parse(text, nullptr, false);
    if (rig.is_discarded() || !rig.is_object() || !rig.contains("parts") ||
        !rig["parts"].is_array()) {
        std::cerr << rigFile.string() << ": not a rig (no \"parts\" list)\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out / "1x", ec);
    fs::create_directories(out / "2x", ec);
    if (ec) {
        std::cerr << out.string() << ": " << ec.message() << "\n";
        return 1;
    }
    unsigned canvasW = 0, canvasH = 0;
    for (auto& part : rig["parts"]) {
        if (!part.is_object() || !part.contains("name") || !part["name"].is_string()) {
            std::cerr << rigFile.string() << ": a part without a name\n";
            return 1;
        }
        const std::string name = part["name"];
        // Names become file names: keep them to the characters an SVG id of ours may use.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            })) {
            std::cerr << rigFile.string() << ": bad part name \"" << name << "\"\n";
            return 1;
        }
        Picture one, two;
        if (!ReadPng(layers / (name + ".1x.png"), &one, &error) ||
            !ReadPng(layers / (name + ".2x.png"), &two, &error)) {
            std::cerr << error << "\n";
            return 1;
        }
        if (two.width != one.width * 2 || two.height != one.height * 2) {
            std::cerr << name << ": the 2x layer is not twice the 1x one\n";
            return 1;
        }
        if (canvasW == 0) canvasW = one.width, canvasH = one.height;
        Box a = InkBox(one), b = InkBox(two);
        if (a.Empty() && b.Empty()) {
            std::cerr << rigFile.string() << ": part \"" << name
                      << "\" draws nothing (no <g id> of that name in the SVG?)\n";
            return 1;
        }
        // One rectangle in 1x pixels covering both densities' ink.
        Box r = a;
        if (a.Empty()) r = {one.width, one.height, 0, 0};
        if (!b.Empty()) {
            r.x0 = std::min(r.x0, b.x0 / 2);
            r.y0 = std::min(r.y0, b.y0 / 2);
            r.x1 = std::max(r.x1, (b.x1 + 1) / 2);
            r.y1 = std::max(r.y1, (b.y1 + 1) / 2);
        }
        if (!WritePng(out / "1x" / (name + ".png"), one, r, &error) ||
            !WritePng(out / "2x" / (name + ".png"), two, {r.x0 * 2, r.y0 * 2, r.x1 * 2, r.y1 * 2},
                      &error)) {
            std::cerr << error << "\n";
            return 1;
        }
        part["image"] = name + ".png";
        part["rect"] = {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    }
    rig["canvas"] = {canvasW, canvasH};
    if (!WriteText(out / "rig.json", rig.dump(1) + "\n")) {
        std::cerr << (out / "rig.json").string() << ": cannot write\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path rig, layers, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--rig")
            rig = argv[i + 1];
        else if (flag == "--layers")
            layers = argv[i + 1];
        else if (flag == "--out")
            out = argv[i + 1];
    }
    if (rig.empty() || layers.empty() || out.empty() || argc != 7) {
        std::cerr << "usage: pellix_animal_trim --rig <rig.json> --layers <dir> --out <dir>\n";
        return 2;
    }
    return Run(rig, layers, out);
}
