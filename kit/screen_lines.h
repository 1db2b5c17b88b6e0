// What the screens draw with: fixed texts at fixed places, and the lines of boxes.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/screen.h"

namespace kit {

// The width of a full-width line: column 80 is never written.
inline constexpr int LineWidth = 79;

// One fixed text at its place on the screen.
struct ScreenLine {
  int row;
  int column;
  std::string_view text;
};

// Prints the lines in table order, in the current colours, with the cursor hidden.
void DrawLines(std::span<const ScreenLine> lines);
// The same straight into a screen buffer, for a machine's own pages.
void DrawLines(console::Screen& screen, std::span<const ScreenLine> lines);

// A line of a box: an end character, the same character repeated, another end.
template <std::size_t Width>
constexpr std::array<char, Width> Rule(char left, char fill, char right) {
  std::array<char, Width> line{};
  line.fill(fill);
  line.front() = left;
  line.back() = right;
  return line;
}

template <std::size_t Width>
constexpr std::string_view View(const std::array<char, Width>& line) {
  return {line.data(), line.size()};
}

// The code-page-437 characters of the frames.
namespace box {
inline constexpr char Horizontal = '\xCD', Vertical = '\xBA';
inline constexpr char TopLeft = '\xC9', TopRight = '\xBB';
inline constexpr char BottomLeft = '\xC8', BottomRight = '\xBC';
inline constexpr char TeeLeft = '\xC7', TeeRight = '\xB6', SingleHorizontal = '\xC4';
}  // namespace box

template <std::size_t Width>
constexpr std::array<char, Width> TopEdge() {
  return Rule<Width>(box::TopLeft, box::Horizontal, box::TopRight);
}
template <std::size_t Width>
constexpr std::array<char, Width> BottomEdge() {
  return Rule<Width>(box::BottomLeft, box::Horizontal, box::BottomRight);
}
template <std::size_t Width>
constexpr std::array<char, Width> Inside() {
  return Rule<Width>(box::Vertical, ' ', box::Vertical);
}

}  // namespace kit
