#pragma once

class QApplication;
class QString;

// The look standing in for the original visual style: Fusion with a sapphire-blue
// palette and a UI font that has Chinese glyphs. When the style cannot be made, an
// error box says so and the platform's default look stays.
void applyTheme(QApplication& app);

// A font family with Chinese glyphs, sans-serif where one is installed: Noto Sans CJK SC,
// else any that has them; empty when none has.
QString chineseFamily();

// The name of a code page as web engines know it (936 → "GBK").
const char* webEncodingName(int codePage);
