#pragma once

class QLineEdit;

// The width `box` needs to show a number of `digits` digits whole, the cursor after it,
// in its own font and style: a box sized so keeps up with larger fonts and scales.
int widthForDigits(const QLineEdit* box, int digits);
