// versalo-find's output gathered in a string, for tests.
#ifndef VERSALO_TESTS_FINDER_STRING_OUTPUT_H
#define VERSALO_TESTS_FINDER_STRING_OUTPUT_H

#include <string>
#include <string_view>

#include "finder/output.h"

namespace versalo::testing {

class StringOutput : public Output {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

}  // namespace versalo::testing

#endif  // VERSALO_TESTS_FINDER_STRING_OUTPUT_H
