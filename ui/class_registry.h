// The class registry of form files: how a class named in a form file is created and how each
// of its stored properties is written, through the same writers that code uses. Each library
// registers its own classes once, before its first form file is read: RegisterUiClasses (forms
// library and data layer, called by TApplication), RegisterCriteriaClasses (TSievora), and the
// program for the engine's TTable and TQuery.
#pragma once

#include "component.h"

#include "ui_types.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// One property value as a form file stores it.
struct TPropValue {
    // Defined below, where the type is complete: clang will not make the pair of a collection
    // item from an incomplete TPropValue.
    TPropValue();
    TPropValue(const TPropValue&);
    TPropValue(TPropValue&&) noexcept;
    TPropValue& operator=(const TPropValue&);
    TPropValue& operator=(TPropValue&&) noexcept;
    ~TPropValue();

    enum TKind : uint8_t {
        pkInteger,   // 42, -11
        pkFloat,     // 4.5
        pkString,    // 'text' (also 'a'#13'b' forms, joined)
        pkIdent,     // True, bsDialog, clBtnFace, or a reference: DBEdit1, dmDemo.dsOrder
        pkSet,       // [roNotEqual, roIn]
        pkList,      // ('one' 'two')
        pkCollection // <item ... end item ... end>
    };
    TKind Kind = pkInteger;
    int64_t Int = 0;
    double Float = 0;
    std::string Str;                  // pkString text, pkIdent name
    std::vector<std::string> Members; // pkSet
    std::vector<TPropValue> List;     // pkList
    // pkCollection: each item's properties in file order.
    std::vector<std::vector<std::pair<std::string, TPropValue>>> Items;
    int Line = 0; // where it was read, for messages

    bool AsBool() const;               // True/False; throws otherwise
    int64_t AsInt() const;             // throws when not an integer
    const std::string& AsString() const; // pkString only
    const std::string& AsIdent() const;  // pkIdent only
    std::vector<std::string> AsStrings() const; // pkList of strings
};
inline TPropValue::TPropValue() = default;
inline TPropValue::TPropValue(const TPropValue&) = default;
inline TPropValue::TPropValue(TPropValue&&) noexcept = default;
inline TPropValue& TPropValue::operator=(const TPropValue&) = default;
inline TPropValue& TPropValue::operator=(TPropValue&&) noexcept = default;
inline TPropValue::~TPropValue() = default;

// Raised for a malformed or unusable form file; the message names file, line and what was
// expected.
class EFormFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves component references while a form file is read: a name of the form being read
// (resolved at the end of the file when it comes later) or Module.Component of another module.
class TReferenceResolver {
public:
    virtual ~TReferenceResolver() = default;
    // Calls Assign with the component named Name, now or once the file has been read;
    // an unresolved name is an EFormFileError at the end of reading.
    virtual void Resolve(const std::string& Name, int Line, std::function<void(TComponent*)> Assign) = 0;
    // The handler that the root defines under Name (see TMethodTable), or null.
    virtual const std::any* FindMethod(const std::string& /*Name*/) const { return nullptr; }
};

using TPropWriter = std::function<void(TComponent* Instance, const TPropValue& Value, TReferenceResolver& Refs)>;

struct TClassInfo {
    std::string ClassName;
    std::string ParentClassName; // properties not found here are looked up in the parent class
    std::function<TComponent*(TComponent* Owner)> Create; // empty for abstract classes
    std::map<std::string, TPropWriter> Properties; // keys as written in files ("Font.Name", "Left")
};

void RegisterClass(const TClassInfo& Info);
const TClassInfo* FindClassInfo(const std::string& ClassName);
// The writer of Property for ClassName or its ancestors, or null.
const TPropWriter* FindPropWriter(const std::string& ClassName, const std::string& Property);

// Writer helpers for the common property shapes.
template <class T> TPropWriter BoolProp(void (T::*Setter)(bool)) {
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(V.AsBool());
    };
}
template <class T> TPropWriter IntProp(void (T::*Setter)(int)) {
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(static_cast<int>(V.AsInt()));
    };
}
template <class T> TPropWriter StringProp(void (T::*Setter)(const std::string&)) {
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(V.AsString());
    };
}
// A reference to a component of class R (null when the file says nil).
template <class T, class R> TPropWriter RefProp(void (T::*Setter)(R*)) {
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver& Refs) {
        T* Target = dynamic_cast<T*>(C);
        if (V.Kind == TPropValue::pkIdent && V.Str == "nil") {
            (Target->*Setter)(nullptr);
            return;
        }
        Refs.Resolve(V.AsIdent(), V.Line, [Target, Setter, Name = V.Str, Line = V.Line](TComponent* Ref) {
            R* Typed = dynamic_cast<R*>(Ref);
            if (!Typed) {
                throw EFormFileError("line " + std::to_string(Line) + ": '" + Name + "' is not of the expected class");
            }
            (Target->*Setter)(Typed);
        });
    };
}

// Handlers that a form file names in its On... properties: the root form or data module
// defines them by name before it reads its file.
class TMethodTable {
public:
    virtual ~TMethodTable() = default;
    void DefineMethod(const std::string& Name, TNotifyEvent Handler) { FMethods[Name] = Handler; }
    void DefineMethod(const std::string& Name, TKeyEvent Handler) { FMethods[Name] = Handler; }
    // The handler named Name (a TNotifyEvent or TKeyEvent in the any), or null.
    const std::any* FindMethod(const std::string& Name) const {
        auto It = FMethods.find(Name);
        return It == FMethods.end() ? nullptr : &It->second;
    }

private:
    std::map<std::string, std::any> FMethods;
};

// An event property (OnClick = Button1Click): the handler the root defined under that name.
template <class T, class E> TPropWriter EventProp(E T::*Member) {
    return [Member](TComponent* C, const TPropValue& V, TReferenceResolver& Refs) {
        T* Target = dynamic_cast<T*>(C);
        if (V.Kind == TPropValue::pkIdent && V.Str == "nil") {
            Target->*Member = E{};
            return;
        }
        const std::any* Method = Refs.FindMethod(V.AsIdent());
        if (!Method) {
            throw EFormFileError("line " + std::to_string(V.Line) + ": no handler named '" + V.Str +
                                 "' is defined by the form");
        }
        const E* Handler = std::any_cast<E>(Method);
        if (!Handler) {
            throw EFormFileError("line " + std::to_string(V.Line) + ": handler '" + V.Str +
                                 "' has the wrong signature for this event");
        }
        Target->*Member = *Handler;
    };
}

// Writers shared by the registrations of the forms library and of other libraries.
// A colour: clXxx names (plain and system colours) or a number (0x00BBGGRR).
TColor ColorFromValue(const TPropValue& Value);
template <class T> TPropWriter ColorProp(void (T::*Setter)(TColor)) {
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(ColorFromValue(V));
    };
}
// Adds Prefix.Name, .Height, .Size, .Style, .Color and .Charset writers to Info: each changes
// the font that Font gives and then calls Changed.
void AddFontProps(TClassInfo& Info, const std::string& Prefix, std::function<TFont&(TComponent*)> Font,
                  std::function<void(TComponent*)> Changed);
// A property that the platform stores but that has no effect here (PixelsPerInch, TextHeight,
// OldCreateOrder...): the value is checked for its kind and dropped.
TPropWriter IgnoredProp(TPropValue::TKind Kind);
