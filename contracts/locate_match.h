// How Locate and Lookup compare a key value with a field's value, in memory: a blank key
// (null, or the empty text in a text field) matches a blank value; text may ignore letter case
// and may match the leading characters only; other values match when equal.
#pragma once

#include "db_types.h"

// Options of Locate: text compared ignoring letter case, a text key matching the leading
// characters of the field's text.
enum TLocateOption : uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSmallSet<TLocateOption, uint8_t, 2>;

// Whether Value (a field's, in its stored form) matches Key (converted to that form); Text
// says whether the field holds text.
bool LocateMatches(const TValue& Value, const TValue& Key, bool Text, TLocateOptions Options);
// Whether fields of Type hold text that Locate's options apply to.
bool LocateComparesText(TFieldType Type);
