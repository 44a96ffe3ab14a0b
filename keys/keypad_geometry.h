// The keypad's outline in art pixels: what is drawn at scale 1.
#pragma once

constexpr int KEYPAD_WIDTH = 350;
constexpr int KEYPAD_HEIGHT = 245;
constexpr int CORNER_ELLIPSE = 15;
