#pragma once

namespace report {

// Where text sits inside its box horizontally.
enum class HAlign { Left, Center, Right, Justify };

// Where text sits inside its box vertically.
enum class VAlign { Top, Center, Bottom };

} // namespace report
