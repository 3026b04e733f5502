#ifndef APPLICATIONFONT_H
#define APPLICATIONFONT_H

// The 12-point "Microsoft YaHei" font for every widget, with WenQuanYi Micro Hei standing in
// where it is not installed.
void installApplicationFont();

#endif
