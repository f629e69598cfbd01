// Where the texts of a parsed tree live, chosen by whoever parses.
#pragma once

namespace tarnwick::json {

// Where the tree's texts live: all in the document's arena (kCopy), or, for
// texts without escapes, in the input itself (kBorrowInput: faster, but the
// caller must keep `bytes` alive and unchanged while the document is used).
// kBorrowUndecoded borrows string values with escapes too, as their bodies
// with the escapes undecoded (JsonValue::string_is_undecoded): for a consumer
// that reads few string values, nothing is decoded or copied while parsing.
enum class TextStorage { kCopy, kBorrowInput, kBorrowUndecoded };

}  // namespace tarnwick::json
