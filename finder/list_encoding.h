// How a word list is written, found from its start as the web page finds it
// for a list of one's own:
//  - UTF-8 when it starts with a byte order mark (EF BB BF);
//  - UTF-8 when the 64 KiB from its first byte beyond ASCII on are valid
//    UTF-8 (a sequence those 64 KiB cut is read whole);
//  - Windows-1251 otherwise: bytes that are not valid UTF-8 there, or no
//    byte beyond ASCII in the first MiB (text in ASCII alone reads the same
//    either way).
// Only bytes before a SUB count: the list ends there. A search of a whole
// dictionary takes a few milliseconds, so the list is never validated
// whole first: text in Windows-1251 is almost never valid UTF-8 for long,
// and a list in UTF-8 that is not past its first 64 KiB of letters is
// wrong somewhere anyway (--encoding then says how to read it).
//
// A byte order mark opening a list read as UTF-8 is no part of its first
// line: no search sees it.
#ifndef VERSALO_FINDER_LIST_ENCODING_H
#define VERSALO_FINDER_LIST_ENCODING_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "finder/list_file.h"
#include "search/query.h"

namespace versalo {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

// Finds the encoding from the list's first bytes, fed in turn.
class EncodingGuess {
 public:
  // How much is looked at from the first byte beyond ASCII on, and how far
  // a list of ASCII alone is looked through.
  static constexpr std::size_t kLetterLook = 64 * 1024;
  static constexpr std::size_t kAsciiLook = 1 << 20;

  // Takes the next bytes of the list; false once it has what it needs, and
  // then it looks at no more.
  bool Feed(std::string_view bytes);
  // The encoding of what was fed, at the list's end or once Feed has
  // returned false.
  Encoding encoding() const;
  bool byte_order_mark() const { return byte_order_mark_; }

 private:
  std::size_t seen_ = 0;         // bytes taken, up to the end of `pending_`
  std::size_t letters_end_ = 0;  // where the look from the first byte beyond ASCII ends; 0: none yet
  std::string pending_;          // the start of a sequence cut by a piece's end
  bool decided_ = false;
  bool valid_ = true;
  bool byte_order_mark_ = false;
};

// An --encoding value: cp1251 or windows-1251, utf-8 or utf8, in any case.
std::optional<Encoding> ParseEncodingName(std::string_view name);
// Its name in messages: "Windows-1251" or "UTF-8".
const char* EncodingName(Encoding encoding);

// The encoding of `list`, just opened: `forced` when given, else found
// from its first bytes, which the list holds for its reading
// (ListFile::ReadHead), so that a pipe is read once. A byte order mark
// opening a list read as UTF-8 is skipped (ListFile::SkipStart).
Encoding FindListEncoding(ListFile& list, std::optional<Encoding> forced);

}  // namespace versalo

#endif  // VERSALO_FINDER_LIST_ENCODING_H
