// How a form file creates a TSievora and writes its stored properties, in file order, through
// the same setters that code uses.
#include "sievora_registration.h"

#include "sievora.h"

#include "class_registry.h"

#include <array>

namespace {

// The set members as a form file spells them, by ordinal.
constexpr std::array<const char*, 16> RelOpNames = {
    "roNotEqual",  "roGreaterThan", "roLesserThan", "roBetween",   "roNotBetween",  "roIsNull",
    "roIsNotNull", "roIn",          "roNotIn",      "roContains",  "roNotContains", "roLike",
    "roNotLike",   "roAscOrder",    "roDescOrder",  "roClearOrder"};

[[noreturn]] void Refuse(const TPropValue& Value, const std::string& What) {
    throw EFormFileError("line " + std::to_string(Value.Line) + ": " + What);
}

// The cast gives null for a component of another class, and the writers call a setter on the
// result at once. They therefore belong only in the property table of TSievora or of a class
// derived from it.
TSievora* AsSievora(TComponent* C) {
    return dynamic_cast<TSievora*>(C);
}

// The value must be a bare identifier, and its spelling is compared exactly, case included.
void WriteMatchMode(TComponent* C, const TPropValue& Value, TReferenceResolver&) {
    if (Value.Kind != TPropValue::pkIdent) {
        Refuse(Value, "MatchMode expects mmMatchAll or mmMatchAny");
    }
    if (Value.Str == "mmMatchAll") {
        AsSievora(C)->SetMatchMode(mmMatchAll);
    } else if (Value.Str == "mmMatchAny") {
        AsSievora(C)->SetMatchMode(mmMatchAny);
    } else {
        Refuse(Value, "'" + Value.Str + "' is not a match mode (mmMatchAll or mmMatchAny)");
    }
}

// Members are gathered in a local set and handed to the setter once, after the last one is
// recognised, so an unknown name leaves the property as it was.
void WriteVisibleRelOps(TComponent* C, const TPropValue& Value, TReferenceResolver&) {
    if (Value.Kind != TPropValue::pkSet) {
        Refuse(Value, "VisibleRelOps expects a set such as [roNotEqual, roIn]");
    }
    TQTRelOps Ops;
    for (const std::string& Member : Value.Members) {
        bool Known = false;
        for (size_t I = 0; I < RelOpNames.size(); ++I) {
            if (Member == RelOpNames[I]) {
                // The position in RelOpNames becomes the operator: roIn stands at index 7 and is
                // cast from 7. The array must therefore keep the order of TQTRelOp.
                Ops = Ops + static_cast<TQTRelOp>(I);
                Known = true;
                break;
            }
        }
        if (!Known) {
            Refuse(Value, "'" + Member + "' is not an operator of VisibleRelOps");
        }
    }
    AsSievora(C)->SetVisibleRelOps(Ops);
}

} // namespace

void RegisterCriteriaClasses() {
    TClassInfo Info;
    Info.ClassName = "TSievora";
    Info.ParentClassName = "TComponent";
    Info.Create = [](TComponent* Owner) -> TComponent* { return new TSievora(Owner); };
    Info.Properties["Grid"] = RefProp<TSievora, TDBGrid>(&TSievora::SetGrid);
    Info.Properties["DataSource"] = RefProp<TSievora, TDataSource>(&TSievora::SetDataSource);
    Info.Properties["AsteriskAsWildCard"] = BoolProp<TSievora>(&TSievora::SetAsteriskAsWildCard);
    Info.Properties["CaseSensitive"] = BoolProp<TSievora>(&TSievora::SetCaseSensitive);
    // These two properties have their own writers because each checks the kind of value and names
    // the accepted spellings when it refuses one.
    Info.Properties["MatchMode"] = WriteMatchMode;
    Info.Properties["VisibleRelOps"] = WriteVisibleRelOps;
    Info.Properties["Version"] = StringProp<TSievora>(&TSievora::SetVersion);
    // Opt-in search features, off unless a form file turns them on.
    Info.Properties["TypedOperators"] = BoolProp<TSievora>(&TSievora::SetTypedOperators);
    Info.Properties["WholeDayDates"] = BoolProp<TSievora>(&TSievora::SetWholeDayDates);
    Info.Properties["ModifyLast"] = BoolProp<TSievora>(&TSievora::SetModifyLast);
    Info.Properties["AccentInsensitive"] = BoolProp<TSievora>(&TSievora::SetAccentInsensitive);
    // Comes last, once the description holds its creator and every property.
    RegisterClass(Info);
}
