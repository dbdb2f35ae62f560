// The 256-entry tables behind codepage.h (generated, see tools/gen_codepages.py).
#pragma once

namespace xbase::cptables {
extern const char16_t kCp866ToUnicode[256];
extern const unsigned char kCp866Upper[256];
extern const unsigned char kCp866Lower[256];
extern const char16_t kCp1251ToUnicode[256];
extern const unsigned char kCp1251Upper[256];
extern const unsigned char kCp1251Lower[256];
} // namespace xbase::cptables
