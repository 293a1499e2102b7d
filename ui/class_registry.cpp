// The class registry of form files and the typed readings of stored property values.
#include "class_registry.h"

#include <map>

namespace {

// The map is created on first use, so registration works even during static initialisation. Its
// nodes do not move, so pointers to entries survive later insertions.
std::map<std::string, TClassInfo>& Registry() {
    static std::map<std::string, TClassInfo> Map;
    return Map;
}

const char* KindName(TPropValue::TKind K) {
    switch (K) {
    case TPropValue::pkInteger:
        return "an integer";
    case TPropValue::pkFloat:
        return "a number";
    case TPropValue::pkString:
        return "a string";
    case TPropValue::pkIdent:
        return "an identifier";
    case TPropValue::pkSet:
        return "a set";
    case TPropValue::pkList:
        return "a list";
    case TPropValue::pkCollection:
        return "a collection";
    }
    // Reached only for a value outside the cases above, so an error message can still be built.
    return "a value";
}

// Being noreturn, it lets AsBool end without a return value.
[[noreturn]] void WrongKind(const TPropValue& V, const std::string& Expected) {
    throw EFormFileError("line " + std::to_string(V.Line) + ": expected " + Expected + ", found " +
                         KindName(V.Kind));
}

} // namespace

// Accepts just three spellings of each word; "tRUE" or a quoted 'True' throws.
bool TPropValue::AsBool() const {
    if (Kind == pkIdent) {
        if (Str == "True" || Str == "true" || Str == "TRUE") {
            return true;
        }
        if (Str == "False" || Str == "false" || Str == "FALSE") {
            return false;
        }
    }
    WrongKind(*this, "True or False");
}

int64_t TPropValue::AsInt() const {
    if (Kind != pkInteger) {
        WrongKind(*this, "an integer");
    }
    return Int;
}

const std::string& TPropValue::AsString() const {
    if (Kind != pkString) {
        WrongKind(*this, "a string");
    }
    return Str;
}

const std::string& TPropValue::AsIdent() const {
    if (Kind != pkIdent) {
        WrongKind(*this, "an identifier");
    }
    return Str;
}

// An empty list gives an empty vector. A non-string element throws with that element's own line
// number.
std::vector<std::string> TPropValue::AsStrings() const {
    if (Kind != pkList) {
        WrongKind(*this, "a list of strings");
    }
    std::vector<std::string> Out;
    for (const TPropValue& Item : List) {
        Out.push_back(Item.AsString());
    }
    return Out;
}

// Registering a name again replaces its entry in place.
void RegisterClass(const TClassInfo& Info) {
    Registry()[Info.ClassName] = Info;
}

const TClassInfo* FindClassInfo(const std::string& ClassName) {
    auto It = Registry().find(ClassName);
    return It == Registry().end() ? nullptr : &It->second;
}

// Looks in the class first and then up its parents, so a class's own writer hides an inherited
// one. The result is null if the property is nowhere in the chain or a class in it is not
// registered. It points into the registry, so registering that class again can invalidate it.
const TPropWriter* FindPropWriter(const std::string& ClassName, const std::string& Property) {
    std::string Name = ClassName;
    // The parent chain is short; a guard keeps a registration loop from hanging the reader.
    for (int Depth = 0; Depth < 64 && !Name.empty(); ++Depth) {
        const TClassInfo* Info = FindClassInfo(Name);
        if (!Info) {
            return nullptr;
        }
        auto It = Info->Properties.find(Property);
        if (It != Info->Properties.end()) {
            return &It->second;
        }
        Name = Info->ParentClassName;
    }
    return nullptr;
}
