// A word list sent front coded, as the web page downloads its own: sorted
// lists shrink to a fraction of their size before they are compressed.
//
// The format:
//  - "VFC1" or "VFC2", then a flags byte: bit 0 set when the list ends with
//    a line feed; bit 1 set when the list's size follows, as 8 bytes, least
//    significant first (the decoder makes room for it at once, and refuses
//    a list that comes out of another size, as soon as it grows past it);
//    other bits are refused;
//  - then, for each line of the list (the bytes before each LF, and the
//    bytes after the last LF when there are any; CR, NUL and SUB are bytes
//    like any other here), a count, then the rest of the line's bytes, then
//    LF. The count says which of the line's first bytes are the first bytes
//    of the line before (the first line has none of them):
//     - in "VFC1", one byte: how many of them there are (at most 255);
//     - in "VFC2", how many of the line before's last bytes are not (so 0
//       when the line starts with the whole line before), in groups of 7
//       bits, least significant first, the high bit set on each group but
//       the last; at most 8 groups.
//    A count that would take more bytes than the line before has is
//    refused.
//  - The list is the lines joined, each followed by LF, less the last LF
//    when the flags say the list does not end with one.
// "VFC2" compresses better: the words of a sorted list change their ends
// the same way wherever the stems are of different lengths (книга,
// книгата; работа, работата: 0 and "та" twice), and a compressor finds
// the same bytes again. The Bulgarian list is 0.20 MB gzipped so, against
// 0.27 MB as "VFC1".
// web/front_code.py writes "VFC2"; the decoding here gives back exactly the
// bytes either was made from. "VFC1" is what older builds shipped, and a
// browser's cache may still hand their list to a newer core.
#ifndef VERSALO_SEARCH_FRONT_CODING_H
#define VERSALO_SEARCH_FRONT_CODING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace versalo {

enum class FrontCodingOutcome {
  kDecoded,         // the bytes were a whole front-coded list
  kNotFrontCoded,   // the header is not this format's, a line's count
                    // takes more bytes than the line before has, or the
                    // list is not of the size the header gives
  kCutShort,        // the bytes end inside the header or inside a line
  kTooLarge,        // the list would be longer than the decoder may take:
                    // its header gives a larger size, or, giving none, it
                    // grew past it
};

// Decodes a front-coded list fed in pieces of any size (as they come from
// the network), writing the list's bytes straight into the string it is
// given, which it grows as it goes: no other copy of the list is made.
class FrontDecoder {
 public:
  // Appends the list to `out`, which belongs to the decoder until Finish
  // (its size meanwhile is not the list's). A list longer than `most`
  // bytes is refused as it is fed, whatever its header says, and what
  // `out` takes meanwhile stays within a piece of that.
  explicit FrontDecoder(std::string& out, std::size_t most = SIZE_MAX);

  // The next piece of the coded bytes. False, from the first byte that
  // shows them not to be a front-coded list (or one too long) on, and then
  // the rest are ignored.
  bool Feed(std::string_view piece);
  // After the last piece: `out` holds what was decoded before it (the whole
  // list when kDecoded).
  FrontCodingOutcome Finish();

 private:
  enum class Stage { kHeader, kCount, kRest, kRefused };

  void Reserve(std::size_t more);
  // The list so far is longer than it may be: refuses it.
  // A last LF that the flags drop is not the list's.
  bool TooLong(std::size_t size) const {
    return most_ < SIZE_MAX && size - list_start_ > most_ + ((flags_ & 1) == 0 ? 1 : 0);
  }

  std::string& out_;
  std::size_t list_start_;     // where the list starts in out_
  // The longest list taken: `most`, or the size the header gives (a list
  // that grows past that is not the list it says it is).
  std::size_t most_;
  std::size_t size_;           // bytes of out_ that hold the list so far
  std::size_t line_start_;     // where the line being decoded starts
  std::size_t previous_ = 0;   // where the line before starts
  std::size_t previous_size_ = 0;
  std::size_t header_seen_ = 0;
  unsigned flags_ = 0;
  char version_ = 0;           // '1' or '2', once the header has it
  unsigned long long count_ = 0;  // a "VFC2" count, as far as it has come
  unsigned count_shift_ = 0;
  unsigned long long expected_ = 0;  // the list's size, when flags_ & 2
  Stage stage_ = Stage::kHeader;
  bool sized_ = false;     // most_ is the size the header gives
  bool too_long_ = false;  // refused for growing past the most it may take
};

}  // namespace versalo

#endif  // VERSALO_SEARCH_FRONT_CODING_H
