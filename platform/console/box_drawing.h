// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 box-drawing characters, as the programs' framed text boxes use them.
#pragma once

namespace con::box {

inline constexpr char kDoubleTopLeft = '\xC9';      // ╔
inline constexpr char kDoubleTopRight = '\xBB';     // ╗
inline constexpr char kDoubleBottomLeft = '\xC8';   // ╚
inline constexpr char kDoubleBottomRight = '\xBC';  // ╝
inline constexpr char kDoubleHorizontal = '\xCD';   // ═
inline constexpr char kDoubleVertical = '\xBA';     // ║
inline constexpr char kDoubleDownSingle = '\xD1';   // ╤
inline constexpr char kDoubleRightSingle = '\xC7';  // ╟
inline constexpr char kDoubleLeftSingle = '\xB6';   // ╢
inline constexpr char kSingleHorizontal = '\xC4';   // ─
inline constexpr char kSingleVertical = '\xB3';     // │
inline constexpr char kSingleUp = '\xC1';           // ┴

}  // namespace con::box
