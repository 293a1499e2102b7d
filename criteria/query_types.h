// The small types of the criteria tool: relational operators and their set, the match mode,
// the criteria state, the operator kinds and the criterion record hung on each criteria field.
#pragma once

#include "small_set.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// The operators whose menu items VisibleRelOps controls; the ordinals are the set's bit numbers.
enum TQTRelOp : uint8_t {
    roNotEqual,
    roGreaterThan,
    roLesserThan,
    roBetween,
    roNotBetween,
    roIsNull,
    roIsNotNull,
    roIn,
    roNotIn,
    roContains,
    roNotContains,
    roLike,
    roNotLike,
    roAscOrder,
    roDescOrder,
    roClearOrder
};

// Set of TQTRelOp held in 16 bits, bit n standing for the member with ordinal n.
using TQTRelOps = TSmallSet<TQTRelOp, uint16_t, 16>;

enum TQTMatchMode : uint8_t { mmMatchAll, mmMatchAny };

// The criteria state byte.
enum TQTState : uint8_t {
    qsInactive, // the data source shows the target with its own filter settings
    qsCriteria, // the data source shows the criteria table; the target's settings are saved
    qsFiltered  // a filter built from the criteria is applied; the data source shows the target
};

// How the condition builder reads a criterion's OpText.
enum TQTOpKind : uint8_t { okCompare, okBetween, okNull, okContains, okLike, okInList, okNone };

// The criterion record of one criteria field, reached through the field's Tag.
struct TSvkData {
    uint8_t OpKind = okCompare; // a TQTOpKind code
    std::string OpText;
    bool MenuChosen = false; // set from the operator menu: wins over an operator typed in
};
