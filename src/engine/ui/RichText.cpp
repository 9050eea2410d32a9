/*
 * Turns marked-up text into positioned runs and touchable link boxes. ParseRichText splits the
 * markup into spans of one style, with each line break as a span of its own. LayoutText cuts the
 * spans into tokens of one font face, wraps them into lines, merges them again into runs and
 * finally aligns those. Fonts are measured in pixels and the results divided by pixelsPerUnit, so
 * positions are in canvas units, with y growing downwards from the top of the box.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Numbers.h"

namespace pellix::engine {

namespace {

// Trims outer spaces, then removes one pair of matching quotes; spaces inside the quotes stay. The
// length check keeps a lone quote character from being taken as both ends of a pair.
std::string_view Unquote(std::string_view v) {
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

}  // namespace

// Scans once, collecting plain characters in pending and closing a span whenever the style
// changes. Tags overwrite the single current style, while the values to return to are kept per
// kind. That lets tags overlap: in <b>x<size=30>y</b>z</size> the z is no longer bold but still
// has size 30. A closing tag without an opening one is swallowed and changes nothing.
RichText ParseRichText(std::string_view m) {
    RichText out;
    std::vector<RichStyle> stack;  // style in force; back() is current
    stack.push_back({});
    std::vector<int> boldDepth, colorDepth, sizeDepth, linkDepth;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        out.spans.push_back({std::move(pending), stack.back()});
        // A moved-from string has unspecified contents, so it is emptied explicitly before more
        // text is added.
        pending.clear();
    };
    // Styles nest independently: each kind keeps its own stack of previous values.
    std::vector<bool> prevBold;
    std::vector<std::optional<Color>> prevColor;
    std::vector<float> prevSize;
    std::vector<int> prevLink;
    size_t i = 0;
    while (i < m.size()) {
        const char c = m[i];
        if (c == '\n') {
            flush();
            out.spans.push_back({"\n", stack.back()});
            ++i;
            continue;
        }
        if (c == '<') {
            size_t close = m.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = m.substr(i + 1, close - i - 1);
                bool handled = true;
                RichStyle next = stack.back();
                if (tag == "b") {
                    prevBold.push_back(next.bold);
                    next.bold = true;
                } else if (tag == "/b") {
                    if (!prevBold.empty()) {
                        next.bold = prevBold.back();
                        prevBold.pop_back();
                    }
                } else if (StartsWith(tag, "color=")) {
                    auto col = Color::FromHex(Unquote(tag.substr(6)));
                    if (col) {
                        prevColor.push_back(next.color);
                        next.color = col;
                    } else {
                        // A colour that does not parse leaves the tag unhandled, so it appears as
                        // ordinary text.
                        handled = false;
                    }
                } else if (tag == "/color") {
                    if (!prevColor.empty()) {
                        next.color = prevColor.back();
                        prevColor.pop_back();
                    }
                } else if (StartsWith(tag, "size=")) {
                    std::string_view v = Unquote(tag.substr(5));
                    // Both 24 and 24px are accepted. Sizes must lie strictly between 0 and 1000;
                    // other values leave the tag in the text.
                    if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
                    auto n = ParseFloat(v);
                    if (n && *n > 0 && *n < 1000) {
                        prevSize.push_back(next.size);
                        next.size = *n;
                    } else {
                        handled = false;
                    }
                } else if (tag == "/size") {
                    if (!prevSize.empty()) {
                        next.size = prevSize.back();
                        prevSize.pop_back();
                    }
                } else if (StartsWith(tag, "link=")) {
                    prevLink.push_back(next.link);
                    // The style stores the index the target is about to get in out.links, so the
                    // first link is 0. Targets stay in that list after the link closes.
                    next.link = int(out.links.size());
                    out.links.emplace_back(Unquote(tag.substr(5)));
                } else if (tag == "/link") {
                    if (!prevLink.empty()) {
                        next.link = prevLink.back();
                        prevLink.pop_back();
                    }
                } else if (tag == "br") {
                    flush();
                    out.spans.push_back({"\n", stack.back()});
                    i = close + 1;
                    continue;
                } else {
                    handled = false;
                }
                if (handled) {
                    // Text gathered so far belongs to the old style, so it must be flushed before
                    // the new style takes over.
                    flush();
                    stack.back() = next;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Reached by ordinary characters and by a '<' that begins no known tag. Only the '<' is
        // consumed then, so the rest of the text is still scanned for tags.
        pending += c;
        ++i;
    }
    flush();
    return out;
}

std::string StripRichText(std::string_view markup) {
    std::string s;
    for (const auto& span : ParseRichText(markup).spans)
        s += span.text;
    return s;
}

namespace {

// A piece of one face and style that is either all blanks or all non-blanks, or a line break with
// no text. A word whose style changes midway consists of several tokens.
struct Token {
    const FontFace* face = nullptr;
    RichStyle style;
    std::string text;
    bool space = false;
    bool newline = false;
    float width = 0;
};

// Colours match when both are unset or both hold the same value; the optionals are checked first
// so that an empty one is never dereferenced.
bool SameRun(const Token& a, const Token& b) {
    return a.face == b.face && a.style.bold == b.style.bold && a.style.link == b.style.link &&
           a.style.size == b.style.size && a.style.color.has_value() == b.style.color.has_value() &&
           (!a.style.color || *a.style.color == *b.style.color);
}

}  // namespace

TextLayout LayoutText(std::string_view markup, const TextLayoutParams& p, FontLibrary& fonts) {
    TextLayout out;
    RichText rich;
    if (p.richText) {
        rich = ParseRichText(markup);
    } else {
        // Plain labels still break lines at '\n'.
        size_t start = 0;
        // The bound includes the end of the text, so a trailing '\n' leads to one last empty part,
        // which adds no span.
        while (start <= markup.size()) {
            size_t nl = markup.find('\n', start);
            std::string_view part =
                markup.substr(start, nl == std::string_view::npos ? nl : nl - start);
            if (!part.empty()) rich.spans.push_back({std::string(part), {}});
            if (nl == std::string_view::npos) break;
            rich.spans.push_back({"\n", {}});
            start = nl + 1;
        }
    }
    out.links = rich.links;
    const float ppu = p.pixelsPerUnit > 0 ? p.pixelsPerUnit : 1;

    // 1. Tokens: runs of one face, split at blanks and line breaks.
    std::vector<Token> tokens;
    for (const RichSpan& span : rich.spans) {
        const float size = span.style.size > 0 ? span.style.size : p.fontSize;
        // Glyphs are chosen at their pixel size: 24 units at 1.5 pixels per unit use a 36 px face.
        // At least 1 px is kept for tiny sizes.
        const int px = std::max(1, int(std::lround(size * ppu)));
        if (span.text == "\n") {
            Token t;
            t.face = fonts.Face(p.family, span.style.bold, px);
            t.style = span.style;
            t.newline = true;
            tokens.push_back(std::move(t));
            continue;
        }
        size_t i = 0;
        const std::string_view s = span.text;
        while (i < s.size()) {
            const size_t start = i;
            const uint32_t cp = NextCodepoint(s, i);
            const bool blank = cp == ' ' || cp == '\t';
            // The face is looked up per character, so one span may mix faces; each change starts a
            // new token. Characters for which no face is found are dropped.
            const FontFace* face = fonts.FaceFor(p.family, span.style.bold, px, cp);
            if (!face) continue;
            if (!tokens.empty() && !tokens.back().newline && tokens.back().space == blank &&
                SameRun(tokens.back(), Token{face, span.style, {}, blank, false, 0})) {
                tokens.back().text.append(s.substr(start, i - start));
            } else {
                Token t;
                t.face = face;
                t.style = span.style;
                t.space = blank;
                t.text.assign(s.substr(start, i - start));
                tokens.push_back(std::move(t));
            }
        }
    }
    // Widths are taken once the tokens are complete, since characters were still being appended
    // above.
    for (Token& t : tokens) {
        if (!t.newline && t.face) t.width = float(fonts.Measure(*t.face, t.text)) / ppu;
    }

    // 2. Lines: greedy word wrap. A word is a run of non-blank tokens.
    struct Line {
        size_t begin = 0, end = 0;  // token range, trailing blanks and the break excluded
        const FontFace* lastFace = nullptr;
    };
    std::vector<Line> lines;
    Line cur;
    float curWidth = 0;  // up to the end of the last word on the line
    float pendingBlank = 0;
    size_t i = 0;
    auto endLine = [&](size_t next) {
        lines.push_back(cur);
        // The last face carries over so that an empty line can still take its height from a font.
        cur = Line{next, next, cur.lastFace};
        curWidth = 0;
        pendingBlank = 0;
    };
    while (i < tokens.size()) {
        const Token& t = tokens[i];
        if (t.newline) {
            cur.lastFace = t.face;
            endLine(i + 1);
            ++i;
            continue;
        }
        if (t.space) {
            // Blanks count only once a word follows them on the same line. Leading blanks are
            // ignored, and those at a wrap are dropped.
            if (cur.end > cur.begin) pendingBlank += t.width;
            ++i;
            continue;
        }
        // Adjacent non-blank tokens are summed into one word, so a style change inside a word
        // offers no place to break.
        size_t j = i;
        float wordWidth = 0;
        while (j < tokens.size() && !tokens[j].space && !tokens[j].newline) {
            wordWidth += tokens[j].width;
            ++j;
        }
        const bool empty = cur.end == cur.begin;
        // With width 100, a line at 60, a blank of 5 and a word of 40 make 105, so the word moves
        // down. The first word on a line is never moved, so one wider than the box overflows it.
        // The 0.01 absorbs rounding.
        if (p.wrap && p.width > 0 && !empty &&
            curWidth + pendingBlank + wordWidth > p.width + 0.01f) {
            endLine(i);
        }
        if (cur.end == cur.begin) {
            cur.begin = i;
            pendingBlank = 0;
        }
        curWidth += pendingBlank + wordWidth;
        pendingBlank = 0;
        cur.end = j;
        cur.lastFace = tokens[j - 1].face;
        i = j;
    }
    // Empty text still yields one line, and a final line break adds an empty line after it.
    if (cur.end > cur.begin || lines.empty() || (!tokens.empty() && tokens.back().newline)) {
        lines.push_back(cur);
    }

    // 3. Runs per line: merge tokens that share face and style, measure, place.
    const FontFace* base =
        fonts.Face(p.family, false, std::max(1, int(std::lround(p.fontSize * ppu))));
    float y = 0;
    // Runs are held as an index range because out.runs may reallocate while it grows; the
    // alignment step uses the range later.
    struct LineBox {
        size_t firstRun, lastRun;
        float width, top, ascent;
    };
    std::vector<LineBox> boxes;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float ascent = 0, descent = 0, skip = 0;
        for (size_t k = line.begin; k < line.end; ++k) {
            const FontFace* f = tokens[k].face;
            ascent = std::max(ascent, float(f->ascent));
            descent = std::max(descent, float(f->descent));
            skip = std::max(skip, float(f->lineSkip));
        }
        // An empty line has no tokens to measure, so it takes its height from the face of its line
        // break or, failing that, the base face.
        if (skip == 0) {
            const FontFace* f = line.lastFace ? line.lastFace : base;
            if (f) {
                ascent = float(f->ascent);
                descent = float(f->descent);
                skip = float(f->lineSkip);
            }
        }
        ascent /= ppu;
        descent /= ppu;
        skip = skip / ppu * p.lineSpacing;
        const size_t firstRun = out.runs.size();
        float x = 0;
        size_t k = line.begin;
        while (k < line.end) {
            PlacedRun run;
            run.face = tokens[k].face;
            run.style = tokens[k].style;
            run.line = int(li);
            run.text = tokens[k].text;
            size_t m = k + 1;
            while (m < line.end && SameRun(tokens[k], tokens[m])) {
                run.text += tokens[m].text;
                ++m;
            }
            // The joined text is measured afresh; the token widths served only for wrapping.
            run.width = float(fonts.Measure(*run.face, run.text)) / ppu;
            run.height = float(run.face->ascent + run.face->descent) / ppu;
            run.x = x;
            // Lowers smaller runs so that all share a baseline: with a line ascent of 30, a run of
            // ascent 20 starts 10 lower.
            run.y = y + ascent - float(run.face->ascent) / ppu;
            x += run.width;
            out.runs.push_back(std::move(run));
            k = m;
        }
        boxes.push_back({firstRun, out.runs.size(), x, y, ascent});
        out.contentWidth = std::max(out.contentWidth, x);
        // Line spacing applies between lines only. Two lines with skip 30, ascent 20 and descent 6
        // make 30 + 26 = 56 high.
        y += (li + 1 < lines.size()) ? skip : ascent + descent;
    }
    out.contentHeight = y;
    out.lineCount = int(lines.size());

    // 4. Alignment.
    const int col = int(p.alignment) % 3;
    const int row = int(p.alignment) / 3;
    float dy = 0;
    // Text taller than the box gets a negative offset and sticks out equally at both ends: height
    // 100 with content 120 gives -10.
    if (row == 1) dy = (p.height - out.contentHeight) * 0.5f;
    if (row == 2) dy = p.height - out.contentHeight;
    for (const LineBox& b : boxes) {
        float dx = 0;
        if (col == 1) dx = (p.width - b.width) * 0.5f;
        if (col == 2) dx = p.width - b.width;
        for (size_t r = b.firstRun; r < b.lastRun; ++r) {
            out.runs[r].x += dx;
            out.runs[r].y += dy;
        }
    }

    // 5. Link boxes, one per run of a link (touch targets span the run's full height).
    for (const PlacedRun& r : out.runs) {
        if (r.style.link < 0) continue;
        if (!out.linkBoxes.empty()) {
            LinkBox& last = out.linkBoxes.back();
            // Runs of one link that touch at the same height, such as a colour change inside it,
            // extend the previous box. A link wrapped onto a second line gets a separate box
            // there.
            if (last.link == r.style.link && std::fabs(last.x + last.width - r.x) < 0.5f &&
                std::fabs(last.y - r.y) < 0.5f) {
                last.width = r.x + r.width - last.x;
                last.height = std::max(last.height, r.height);
                continue;
            }
        }
        out.linkBoxes.push_back({r.style.link, r.x, r.y, r.width, r.height});
    }
    return out;
}

}  // namespace pellix::engine
