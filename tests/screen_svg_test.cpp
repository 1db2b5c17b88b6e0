// Pictures of the screen: colours, positions and contents of the drawn runs.
#include "vga/screen_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "vga/vga.h"

namespace {

using console::Screen;

// One element cut out of the SVG text. An attribute the renderer left out has no entry in the map,
// so a test can tell a missing class from a written one.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string content;  // of a text, as written (still escaped)
};

// The rect, path and text elements of the picture in document order, leaving out the
// definitions (the shade tiles).
std::vector<Element> elementsOf(std::string svg) {
  if (const auto defs = svg.find("<defs>"); defs != std::string::npos) {
    // The erase stops just before the closing defs tag. That tag stays behind, but the pattern
    // below matches only rect, path and text openings, so it does no harm.
    svg.erase(defs, svg.find("</defs>") - defs);
  }
  // Group 1 is the element's name, group 2 its whole attribute list and group 3 the slash of a
  // self-closing tag. Only attributes in double quotes match.
  static const std::regex tag(R"(<(rect|path|text)((?:\s+[\w:-]+="[^"]*")*)\s*(/?)>)");
  static const std::regex attribute(R"(([\w:-]+)="([^"]*)\")");
  std::vector<Element> elements;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    Element element;
    element.name = (*it)[1];
    const std::string attributes = (*it)[2];
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      element.attributes[(*a)[1]] = (*a)[2];
    }
    // Only an element that is not self-closing has content. It runs from the end of the opening
    // tag to the next closing tag of the same name, so an element nested in one of its own kind
    // would be cut short.
    if ((*it)[3] != "/") {
      const std::size_t start = it->position() + it->length();
      const std::size_t end = svg.find("</" + element.name + ">", start);
      // This check does not stop the function: with no closing tag the content becomes the rest of
      // the picture.
      EXPECT_NE(end, std::string::npos) << "unclosed " << element.name;
      element.content = svg.substr(start, end - start);
    }
    elements.push_back(element);
  }
  return elements;
}

// Keeps document order, which the tests rely on when they compare by index.
std::vector<Element> named(const std::vector<Element>& elements, std::string_view name) {
  std::vector<Element> result;
  for (const Element& e : elements) {
    if (e.name == name) result.push_back(e);
  }
  return result;
}

// Rows and columns count from 1. Adding 16 to a foreground makes it blink: 31 is colour 15
// blinking. The cursor is left hidden, so a test that wants it must call locate again afterwards.
void put(Screen& screen, int row, int column, int fg, int bg, std::string_view text) {
  screen.setColor(fg, bg);
  screen.locate(row, column, false);
  screen.print(text);
}

// In pixels of the picture, where a cell is 9 wide and 16 high.
struct Rect {
  int x, y, width, height;
};

// The rectangles of a path as this renderer writes them: "M x y h w v h h -w z" each.
std::vector<Rect> rectsOf(const std::string& d) {
  // For example "M0 0h27v16h-27z" gives x 0, y 0, width 27, height 16. The fifth group is the way
  // back, which has to equal the width for the shape to be a rectangle.
  static const std::regex rect(R"(M(\d+) (\d+)h(\d+)v(\d+)h-(\d+)z)");
  std::vector<Rect> rects;
  std::size_t covered = 0;
  for (auto it = std::sregex_iterator(d.begin(), d.end(), rect); it != std::sregex_iterator();
       ++it) {
    rects.push_back(
        {std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    EXPECT_EQ((*it)[3], (*it)[5]) << "a path that does not close its rectangle: " << d;
    covered += it->length();
  }
  // The matched lengths must add up to the whole string. Otherwise the search would silently skip
  // any other path command, and the pixel comparisons would miss what it draws.
  EXPECT_EQ(covered, d.size()) << "a path with more than rectangles: " << d;
  return rects;
}

// A few runs on the black screen: colour changes within one background, the characters
// XML reserves, a blinking cell, and the cursor.
Screen sampleScreen() {
  Screen screen;
  // AB and C differ in foreground but share background 1, so they should give two texts over a
  // single background rect.
  put(screen, 1, 1, 14, 1, "AB");
  put(screen, 1, 3, 12, 1, "C");
  put(screen, 5, 20, 7, 0, "&<>\"");
  put(screen, 7, 40, 31, 4, "Z");
  // A space gives no text element, but it puts colour 10 into the cell, and the cursor placed on
  // that cell is expected in this colour.
  put(screen, 10, 5, 10, 0, " ");
  // Has to come last, since each put hides the cursor and moves it.
  screen.locate(10, 5, true);
  return screen;
}

TEST(ScreenSvg, SampleScreenGivesItsRunsWithColoursAndPlaces) {
  const std::string svg = console::renderSvg(sampleScreen());
  // Searching backwards from position 0 can only match at the very start, so nothing may precede
  // the svg tag.
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_NE(svg.find("width=\"720\" height=\"400\""), std::string::npos);

  const auto elements = elementsOf(svg);
  const auto rects = named(elements, "rect");
  const auto texts = named(elements, "text");

  struct RectCase {
    std::string x, y, width, height, fill, cssClass;
  };
  // In document order. A cell's left edge is 9 * (column - 1) and its top 16 * (row - 1): column
  // 40 gives 351 and row 7 gives 96. The cursor takes the last two pixel rows of its cell, 144 +
  // 14 = 158. The text on row 5 has the common background and so no rect of its own.
  const std::vector<RectCase> wantRects{
      {"0", "0", "720", "400", "#000000", ""},       // the common background
      {"0", "0", "27", "16", "#0000AA", ""},         // row 1, columns 1-3, over two colours
      {"351", "96", "9", "16", "#AA0000", ""},       // row 7, column 40
      {"36", "158", "9", "2", "#55FF55", "cursor"},  // under row 10, column 5, in its colour
  };
  // A fatal check, because the loop indexes both lists with the same i.
  ASSERT_EQ(rects.size(), wantRects.size()) << svg;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE("rect " + std::to_string(i));
    // A copy that is not const, so that [] can be used: it yields an empty string for a missing
    // attribute, which is how an absent class matches "" in the table.
    auto a = rects[i].attributes;
    EXPECT_EQ(a["x"], wantRects[i].x);
    EXPECT_EQ(a["y"], wantRects[i].y);
    EXPECT_EQ(a["width"], wantRects[i].width);
    EXPECT_EQ(a["height"], wantRects[i].height);
    EXPECT_EQ(a["fill"], wantRects[i].fill);
    EXPECT_EQ(a["class"], wantRects[i].cssClass);
  }

  struct TextCase {
    std::string x, y, fill, cssClass, content;
  };
  // The x list has one place per character, so column 20 starts at 19 * 9 = 171 and the next ones
  // follow 9 apart. The y is the baseline, 12 below the top of the cell: row 5 gives 64 + 12 = 76.
  // The double quote is expected unescaped.
  const std::vector<TextCase> wantTexts{
      {"0 9", "12", "#FFFF55", "", "AB"},
      {"18", "12", "#FF5555", "", "C"},
      {"171 180 189 198", "76", "#AAAAAA", "", "&amp;&lt;&gt;\""},
      {"351", "108", "#FFFFFF", "blink", "Z"},
  };
  ASSERT_EQ(texts.size(), wantTexts.size()) << svg;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("text " + std::to_string(i));
    auto a = texts[i].attributes;
    EXPECT_EQ(a["x"], wantTexts[i].x);
    EXPECT_EQ(a["y"], wantTexts[i].y);
    EXPECT_EQ(a["fill"], wantTexts[i].fill);
    EXPECT_EQ(a["class"], wantTexts[i].cssClass);
    EXPECT_EQ(texts[i].content, wantTexts[i].content);
  }

  // The blink class must animate, or blinking cells would show steady.
  EXPECT_NE(svg.find(".blink{animation:"), std::string::npos);
  EXPECT_NE(svg.find("@keyframes blink"), std::string::npos);
}

// Checks the 16 foregrounds and the backgrounds 1 to 7 against the colour each number must give.
// Colour 0 is the background of the picture as a whole.
TEST(ScreenSvg, EveryColourOfThePalette) {
  static constexpr const char* Palette[16] = {
      "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
      "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
  };
  Screen screen;
  // Foregrounds on row 1, on a background unlike any of them so no two runs merge.
  for (int fg = 0; fg < 16; ++fg) put(screen, 1, 1 + 2 * fg, fg, 0, "#");
  // Spaces show only their background, so this row adds rects but no texts. The empty column
  // between two cells keeps each rect apart from the next.
  for (int bg = 1; bg < 8; ++bg) put(screen, 3, 1 + 2 * bg, 7, bg, " ");

  const auto elements = elementsOf(console::renderSvg(screen));
  const auto texts = named(elements, "text");
  // One text for each foreground, including black on black, which is written although it cannot be
  // seen.
  ASSERT_EQ(texts.size(), 16u);
  for (int fg = 0; fg < 16; ++fg) {
    auto a = texts[fg].attributes;
    EXPECT_EQ(a["fill"], Palette[fg]) << "foreground " << fg;
    EXPECT_EQ(a["x"], std::to_string(18 * fg)) << "foreground " << fg;
  }
  const auto rects = named(elements, "rect");
  // The common background comes first and the seven coloured cells follow, so rects[bg] is the
  // rect of background bg.
  ASSERT_EQ(rects.size(), 8u);
  for (int bg = 1; bg < 8; ++bg) {
    auto a = rects[bg].attributes;
    EXPECT_EQ(a["fill"], Palette[bg]) << "background " << bg;
    EXPECT_EQ(a["x"], std::to_string(18 * bg)) << "background " << bg;
    EXPECT_EQ(a["y"], "32") << "background " << bg;
  }
}

// A run goes on over one empty cell, written as a space so that a renderer that ignores
// the x list still puts the next glyph in its column; two empty cells, or a shown glyph of
// another colour or blinking, end it. Lines and shades are drawn, not written.
TEST(ScreenSvg, TextRuns) {
  struct Case {
    const char* what;
    // A string_view carries its own length, so a text may contain byte 0; the case for it passes
    // the length 3 explicitly.
    std::vector<std::pair<int, std::string_view>> cells;    // foreground, text from column 1
    std::vector<std::pair<std::string, std::string>> runs;  // x list, content
  };
  const std::vector<Case> cases{
      {"one space", {{7, "X Y"}}, {{"0 9 18", "X Y"}}},
      {"one space of another colour", {{7, "X"}, {12, " "}, {7, "Y"}}, {{"0 9 18", "X Y"}}},
      {"byte 0", {{7, std::string_view("X\0Y", 3)}}, {{"0 9 18", "X Y"}}},
      {"a line between", {{7, "X\xB3Y"}}, {{"0 9 18", "X Y"}}},
      {"two spaces", {{7, "X  Y"}}, {{"0", "X"}, {"27", "Y"}}},
      {"the no-break space and a space", {{7, "X\xFF Y"}}, {{"0", "X"}, {"27", "Y"}}},
      {"another colour", {{7, "X"}, {12, "Y"}, {7, "Z"}}, {{"0", "X"}, {"9", "Y"}, {"18", "Z"}}},
      {"blinking", {{7, "X"}, {23, "Y"}}, {{"0", "X"}, {"9", "Y"}}},
      {"a graphic control glyph and an umlaut", {{7, "\x01\x8E"}}, {{"0 9", "\u263A\u00C4"}}},
      {"shades and blocks", {{7, "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    // Placed once for the whole case: each print continues where the one before it ended, so the
    // pieces of a case stand side by side on row 1.
    screen.locate(1, 1, false);
    for (const auto& [fg, text] : c.cells) {
      screen.setColor(fg, 0);
      screen.print(text);
    }
    const auto texts = named(elementsOf(console::renderSvg(screen)), "text");
    // Also covers the case without runs, where shades and blocks must leave no text element at
    // all.
    ASSERT_EQ(texts.size(), c.runs.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].attributes.at("x"), c.runs[i].first);
      EXPECT_EQ(texts[i].content, c.runs[i].second);
    }
  }
}

// The pixels of the solid paths in `fill` within the cells of the given rows and columns,
// one string per pixel row, '#' where set.
std::vector<std::string> pixelsOf(const std::string& svg, const std::string& fill, int rows,
                                  int columns) {
  // Indexed as pixels[y][x], with the picture's top left corner as origin.
  std::vector<std::string> pixels(16 * rows, std::string(9 * columns, '.'));
  for (const Element& path : named(elementsOf(svg), "path")) {
    // The match is exact, so shaded cells, whose fill refers to a pattern, are left out.
    if (path.attributes.at("fill") != fill) continue;
    for (const Rect& r : rectsOf(path.attributes.at("d"))) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
          // Clips what lies right of or below the area asked for. Coordinates cannot be negative,
          // since rectsOf matches digits only.
          if (y < 16 * rows && x < 9 * columns) pixels[y][x] = '#';
        }
      }
    }
  }
  return pixels;
}

// Box-drawing glyphs join their neighbours: double lines two pixels either side of the
// cell's centre line, each stopping at the line it meets, so corners close and tees
// leave the inner line open.
TEST(ScreenSvg, BoxLinesJoin) {
  // Appends the same pixel row count times. The counts within a case must add up to 16 for each
  // text row, or the comparison with pixelsOf fails on size alone.
  const auto repeat = [](std::vector<std::string>& art, int count, const std::string& line) {
    art.insert(art.end(), count, line);
  };
  struct Case {
    const char* what;
    // One string per text row, one byte per cell. The art is then 9 characters wide for each cell
    // and 16 lines high for each row.
    std::vector<std::string_view> rows;  // from row 1, column 1
    std::vector<std::string> art;
  };
  std::vector<Case> cases;
  {
    std::vector<std::string> art;
    // The centre of a cell is pixel column 4 and pixel row 8, so double lines lie on columns 2 and
    // 6 and on rows 6 and 10. In the third cell, which starts at 18, the columns are 20 and 24.
    // The outer line therefore runs from 2 to 24 and the inner one from 6 to 20.
    repeat(art, 6, "...........................");
    repeat(art, 1, "..#######################..");
    repeat(art, 3, "..#.....................#..");
    repeat(art, 1, "..#...###############...#..");
    repeat(art, 5, "..#...#.............#...#..");
    cases.push_back({"top edge", {"\xC9\xCD\xBB"}, art});
  }
  {
    std::vector<std::string> art;
    repeat(art, 6, "..#...#.............#...#..");
    repeat(art, 1, "..#...###############...#..");
    repeat(art, 3, "..#.....................#..");
    repeat(art, 1, "..#######################..");
    repeat(art, 5, "...........................");
    cases.push_back({"bottom edge", {"\xC8\xCD\xBC"}, art});
  }
  {
    std::vector<std::string> art;
    repeat(art, 8, "..#...#.............#...#..");
    // The single rule lies on the centre row 8 and stops at the inner side lines, columns 6 and
    // 20, leaving the space between the double lines empty.
    repeat(art, 1, "..#...###############...#..");
    repeat(art, 7, "..#...#.............#...#..");
    cases.push_back({"single rule between double sides", {"\xC7\xC4\xB6"}, art});
  }
  {
    std::vector<std::string> art;
    repeat(art, 6, "..#...#..");
    repeat(art, 1, "###...###");
    // Nothing is drawn in the middle of the crossing: each of the four arms turns the corner into
    // its neighbour.
    repeat(art, 3, ".........");
    repeat(art, 1, "###...###");
    repeat(art, 5, "..#...#..");
    cases.push_back({"double crossing", {"\xCE"}, art});
  }
  {
    std::vector<std::string> art;
    repeat(art, 6, ".........");
    repeat(art, 1, "#########");
    repeat(art, 3, ".........");
    repeat(art, 1, "#########");
    // The single line starts from the lower of the two double lines, so the rows between them stay
    // open.
    repeat(art, 5, "....#....");
    cases.push_back({"single line down from a double one", {"\xD1"}, art});
  }
  {
    std::vector<std::string> art;
    repeat(art, 8, ".........");
    // The single line runs on to the outer side line at column 2 and closes the corner there,
    // crossing the inner one at column 6.
    repeat(art, 1, "..#######");
    repeat(art, 7, "..#...#..");
    cases.push_back({"single line into a double corner", {"\xD6"}, art});
  }
  {
    std::vector<std::string> art;
    repeat(art, 8, "....#....");
    repeat(art, 1, "....#####");
    repeat(art, 7, "....#....");
    // The second text row continues the line on column 4 without a gap.
    repeat(art, 16, "....#....");
    cases.push_back({"single lines down the rows", {"\xC3", "\xB3"}, art});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    int columns = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      // Colour 15 is the #FFFFFF that pixelsOf is asked for below.
      put(screen, static_cast<int>(i) + 1, 1, 15, 0, c.rows[i]);
      columns = std::max(columns, static_cast<int>(c.rows[i].size()));
    }
    const std::string svg = console::renderSvg(screen);
    const auto pixels = pixelsOf(svg, "#FFFFFF", static_cast<int>(c.rows.size()), columns);
    EXPECT_EQ(pixels, c.art) << svg;
  }
}

TEST(ScreenSvg, ShadesAndBlocksInTheirColours) {
  Screen screen;
  put(screen, 1, 1, 12, 0, "\xDB\xDC");
  put(screen, 1, 3, 10, 0, "\xB0\xB1\xB2");
  put(screen, 2, 1, 26, 0, "\xB2");
  const std::string svg = console::renderSvg(screen);
  const auto paths = named(elementsOf(svg), "path");

  std::vector<std::string> blocks(16, "##################");
  // The second cell is the lower half block, so its pixel columns 9 to 17 are clear in the top 8
  // rows; the full block beside it is set throughout.
  for (int y = 0; y < 8; ++y) blocks[y].replace(9, 9, ".........");
  EXPECT_EQ(pixelsOf(svg, "#FF5555", 1, 2), blocks);

  // Each shade fills its cell with a tile in the glyph's colour; denser glyphs set more of
  // the tile's eight pixels.
  struct Shade {
    std::string fill;
    int x, y;
    std::string cssClass;
    int tilePixels;
  };
  // The fill names the shade and the colour number, here 10. The blinking cell was written with
  // 26, which is 10 + 16, and uses the same tile as its steady neighbour: blinking is in the class
  // of the path, not in the tile.
  const std::vector<Shade> shades{
      {"url(#shade1-10)", 18, 0, "", 2},
      {"url(#shade2-10)", 27, 0, "", 4},
      {"url(#shade3-10)", 36, 0, "", 6},
      {"url(#shade3-10)", 0, 16, "blink", 6},
  };
  for (const Shade& shade : shades) {
    SCOPED_TRACE(shade.fill + " at " + std::to_string(shade.x) + "," + std::to_string(shade.y));
    const Element* path = nullptr;
    for (const Element& e : paths) {
      const auto rects = rectsOf(e.attributes.at("d"));
      // Each shaded cell must be a path of its own, one rectangle of exactly 9 by 16.
      if (e.attributes.at("fill") == shade.fill && rects.size() == 1 && rects[0].x == shade.x &&
          rects[0].y == shade.y && rects[0].width == 9 && rects[0].height == 16) {
        path = &e;
      }
    }
    ASSERT_NE(path, nullptr) << svg;
    const auto cssClass = path->attributes.find("class");
    EXPECT_EQ(cssClass == path->attributes.end() ? "" : cssClass->second, shade.cssClass);

    // Strips "url(#" in front and the bracket behind: the 15 characters of "url(#shade1-10)" leave
    // the 9 of "shade1-10".
    const std::string id = shade.fill.substr(5, shade.fill.size() - 6);
    const std::size_t pattern = svg.find("<pattern id=\"" + id + "\"");
    ASSERT_NE(pattern, std::string::npos) << svg;
    const std::string tile = svg.substr(pattern, svg.find("</pattern>", pattern) - pattern);
    EXPECT_NE(tile.find("width=\"4\" height=\"2\""), std::string::npos) << tile;
    // The cut starts at the pattern tag and contains no defs tag, so elementsOf does not drop the
    // tile's path as it does for a whole picture.
    const auto tilePaths = named(elementsOf(tile), "path");
    ASSERT_EQ(tilePaths.size(), 1u) << tile;
    EXPECT_EQ(tilePaths[0].attributes.at("fill"), "#55FF55");
    int pixels = 0;
    // The area of the rectangles is the number of pixels set, out of 4 * 2 = 8.
    for (const Rect& r : rectsOf(tilePaths[0].attributes.at("d"))) pixels += r.width * r.height;
    EXPECT_EQ(pixels, shade.tilePixels);
  }
}

TEST(ScreenSvg, BlankScreenIsOneBackground) {
  // Blue as well as black, to show that the common background follows the screen and is not always
  // black.
  for (int bg : {0, 1}) {
    Screen screen;
    screen.setColor(7, bg);
    screen.clear();
    // Hides the cursor, which would otherwise add a second rect.
    screen.locate(1, 1, false);
    const auto elements = elementsOf(console::renderSvg(screen));
    ASSERT_EQ(elements.size(), 1u) << "background " << bg;
    EXPECT_EQ(elements[0].name, "rect");
    EXPECT_EQ(elements[0].attributes.at("width"), "720");
    EXPECT_EQ(elements[0].attributes.at("height"), "400");
    EXPECT_EQ(elements[0].attributes.at("fill"), bg == 0 ? "#000000" : "#0000AA");
  }
}

TEST(ScreenSvg, CursorOnlyWhereItIsShownOnTheScreen) {
  const auto cursorsOf = [](const Screen& screen) {
    std::vector<Element> cursors;
    for (const Element& rect : named(elementsOf(console::renderSvg(screen)), "rect")) {
      // Background rects carry no class, so having one marks the cursor.
      if (rect.attributes.contains("class")) cursors.push_back(rect);
    }
    return cursors;
  };

  Screen hidden;
  hidden.locate(10, 5, false);
  EXPECT_TRUE(cursorsOf(hidden).empty());

  // Bottom right corner: the cursor then rests past column 80, on no cell.
  Screen pastTheEnd;
  put(pastTheEnd, 25, 80, 7, 0, "x");
  pastTheEnd.locate(25, 80, true);
  // Writing in the last cell is what moves the cursor off the screen, although it was asked to be
  // shown.
  pastTheEnd.print("x");
  EXPECT_TRUE(cursorsOf(pastTheEnd).empty());

  Screen corner;
  corner.setColor(14, 1);
  corner.clear();
  corner.locate(25, 80, true);
  const auto cursors = cursorsOf(corner);
  ASSERT_EQ(cursors.size(), 1u);
  // The last cell begins at 79 * 9 = 711, and its cursor at 24 * 16 + 14 = 398, which fills the
  // picture's last two pixel rows. The cell is blank, yet the cursor has its foreground, colour
  // 14.
  EXPECT_EQ(cursors[0].attributes.at("x"), "711");
  EXPECT_EQ(cursors[0].attributes.at("y"), "398");
  EXPECT_EQ(cursors[0].attributes.at("fill"), "#FFFF55");
}

// The look's accented capitals: every capital of the code page with a mark (the Latin-1
// capitals it has, but Æ), each once, its mark inside the cell's columns and its rows.
TEST(VgaAccentedCapitals, EveryMarkedCapitalOnceWithItsMarkInside) {
  std::set<std::uint8_t> marked;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t c = console::codePointOf(static_cast<std::uint8_t>(byte));
    if (c >= U'À' && c <= U'Þ' && c != U'×' && c != U'Æ') marked.insert(byte);
  }
  ASSERT_EQ(marked.size(), 7u) << "Ç Ä Å É Ö Ü Ñ";
  std::set<std::uint8_t> drawn;
  for (const auto& [ch, letter, _, mark] : console::vga::accentedCapitals()) {
    EXPECT_TRUE(drawn.insert(ch).second) << int{ch};
    EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << int{ch};
    ASSERT_FALSE(mark.empty()) << int{ch};
    for (const console::vga::Rect& r : mark) {
      EXPECT_TRUE(r.x >= 0 && r.width > 0 && r.x + r.width <= console::vga::CellWidth && r.y >= 0 &&
                  r.height > 0 && r.y + r.height <= console::vga::AccentRows)
          << int{ch} << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
  }
  EXPECT_EQ(drawn, marked);
}

}  // namespace
