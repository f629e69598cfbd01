// The error codes: the stable snake_case names a violation carries. A code is
// always one of these static texts, never built at run time, so a `Violation`
// can hold it as a plain pointer.
#pragma once

namespace tarnwick::errors::codes {

inline constexpr const char* kNoMatch = "no_match";
inline constexpr const char* kNoneType = "none_type";
inline constexpr const char* kBoolType = "bool_type";
inline constexpr const char* kIntType = "int_type";
inline constexpr const char* kFloatType = "float_type";
inline constexpr const char* kStringType = "string_type";
inline constexpr const char* kBytesType = "bytes_type";
inline constexpr const char* kLiteralError = "literal_error";
inline constexpr const char* kListType = "list_type";
inline constexpr const char* kTupleType = "tuple_type";
inline constexpr const char* kListLength = "list_length";
inline constexpr const char* kTupleLength = "tuple_length";
inline constexpr const char* kSetType = "set_type";
inline constexpr const char* kFrozenSetType = "frozen_set_type";
inline constexpr const char* kDictType = "dict_type";
inline constexpr const char* kMissingKey = "missing_key";
inline constexpr const char* kExtraForbidden = "extra_forbidden";
inline constexpr const char* kMissingAttribute = "missing_attribute";
inline constexpr const char* kInstanceType = "instance_type";
inline constexpr const char* kUnionError = "union_error";
inline constexpr const char* kUnexpectedMatch = "unexpected_match";
inline constexpr const char* kGreaterThanEqual = "greater_than_equal";
inline constexpr const char* kGreaterThan = "greater_than";
inline constexpr const char* kLessThanEqual = "less_than_equal";
inline constexpr const char* kLessThan = "less_than";
inline constexpr const char* kTooShort = "too_short";
inline constexpr const char* kTooLong = "too_long";
inline constexpr const char* kMultipleOf = "multiple_of";
inline constexpr const char* kPredicateFailed = "predicate_failed";
inline constexpr const char* kPredicateError = "predicate_error";
inline constexpr const char* kStringPatternMismatch = "string_pattern_mismatch";
inline constexpr const char* kRecursionLimit = "recursion_limit";
inline constexpr const char* kRecursionLoop = "recursion_loop";
inline constexpr const char* kMutatedDuringValidation = "mutated_during_validation";
inline constexpr const char* kUnresolvedRecursion = "unresolved_recursion";
inline constexpr const char* kJsonInvalid = "json_invalid";
inline constexpr const char* kValidationError = "validation_error";
// The last violation of a call that found more than it lists: how many more.
inline constexpr const char* kTooManyErrors = "too_many_errors";

// Codes of the per-kind table that no violation carries: an Anything node
// never fails, and Intersection, Object and BackEdge nodes report the
// violations of their parts.
inline constexpr const char* kAnything = "anything";
inline constexpr const char* kIntersectionError = "intersection_error";
inline constexpr const char* kObjectType = "object_type";
inline constexpr const char* kRecursion = "recursion";

}  // namespace tarnwick::errors::codes
