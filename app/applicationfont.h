#ifndef APPLICATIONFONT_H
#define APPLICATIONFONT_H

// The 12-point "Microsoft YaHei" font for every widget; the toolkit substitutes where it is missing.
void installApplicationFont();

#endif
