// Form-file object reader: creates each `object Name: TClass` through the class registry,
// writes its properties in file order, and resolves references that come later in the file.
#include "form_reader.h"
#include "form_reader_private.h"
#include "same_text.h"

#include "forms.h"

#include <fstream>
#include <sstream>

using namespace form_file_detail;

namespace {

// Builds a component tree in one pass over the text: the parser below drives, and this class holds
// back references whose target does not exist yet. Each property writer is given the resolver and
// can hand it a name and a callback. The callback runs at once when the name is found, otherwise
// it waits in FPending until Finish. Components are Loaded only after Finish, so their references
// are set by then. Errors from writers and callbacks pass through Rethrow, which sees that they
// name a file and line.
class TResolver : public TReferenceResolver {
  public:
    TResolver(TComponent* Root, const std::string& File) : FRoot(Root), FFile(File) {}

    // A name prefixed with another module is looked up and assigned immediately, so that module
    // must already be on the Screen. A plain name, or one prefixed with the root's own name, is
    // queued and tried once. With root Form1, 'Form1.Edit1' is queued as Edit1, while Written
    // keeps the full text for messages.
    void Resolve(const std::string& Name, int Line,
                 std::function<void(TComponent*)> Assign) override {
        size_t Dot = Name.find('.');
        if (Dot != std::string::npos) {
            std::string Module = Name.substr(0, Dot), Part = Name.substr(Dot + 1);
            if (!SameText(Module, FRoot->Name())) {
                TComponent* Owner = Screen->FindDataModule(Module);
                // Forms are searched only when no data module matched, so a data module wins over
                // a form of the same name.
                for (int I = 0; !Owner && I < Screen->FormCount(); ++I) {
                    if (SameText(Screen->Forms(I)->Name(), Module)) {
                        Owner = Screen->Forms(I);
                    }
                }
                if (!Owner) {
                    Fail(Line,
                         "unresolved reference '" + Name + "': no module named '" + Module + "'");
                }
                TComponent* C = Owner->FindComponent(Part);
                if (!C) {
                    Fail(Line, "unresolved reference '" + Name + "': '" + Module +
                                   "' has no component '" + Part + "'");
                }
                Run(Assign, C, Line);
                return;
            }
            FPending.push_back({Part, Name, Line, std::move(Assign)});
            TryNow();
            return;
        }
        FPending.push_back({Name, Name, Line, std::move(Assign)});
        TryNow();
    }

    // A root that is not a TMethodTable gives null, so callers must be ready for that.
    const std::any* FindMethod(const std::string& Name) const override {
        auto* Table = dynamic_cast<TMethodTable*>(FRoot);
        return Table ? Table->FindMethod(Name) : nullptr;
    }

    // Every reference still open must name a component of the root now.
    void Finish() {
        while (!FPending.empty()) {
            // The entry is moved out and erased before its callback runs, so a callback that calls
            // Resolve again can grow FPending without harming P. Whatever it leaves open is
            // handled by this same loop.
            TPending P = std::move(FPending.front());
            FPending.erase(FPending.begin());
            TComponent* C = Find(P.Name);
            if (!C) {
                Fail(P.Line, "unresolved reference '" + P.Written + "': no component of that name");
            }
            Run(P.Assign, C, P.Line);
        }
    }

    [[noreturn]] void Fail(int Line, const std::string& What) const { FailAt(FFile, Line, What); }

    // Writers report "line N: what"; the file name goes in front, the line stays.
    [[noreturn]] void Rethrow(const std::exception& E, int Line, const std::string& Context) const {
        std::string Msg = E.what();
        if (Msg.rfind("line ", 0) == 0) {
            size_t Colon = Msg.find(':');
            if (Colon != std::string::npos) {
                std::string Digits = Msg.substr(5, Colon - 5);
                if (!Digits.empty() &&
                    Digits.find_first_not_of("0123456789") == std::string::npos) {
                    throw EFormFileError(FFile + ":" + Digits + ":" + Msg.substr(Colon + 1));
                }
            }
        }
        // A message that already starts with the file name is passed on unchanged, so the prefix
        // is not added twice.
        if (Msg.rfind(FFile + ":", 0) == 0) {
            throw EFormFileError(Msg);
        }
        Fail(Line, Context + Msg);
    }

  private:
    struct TPending {
        std::string Name, Written;
        int Line;
        std::function<void(TComponent*)> Assign;
    };

    TComponent* Find(const std::string& Name) const {
        if (SameText(Name, FRoot->Name())) {
            return FRoot;
        }
        return FRoot->FindComponent(Name);
    }

    // A reference to a component that already exists is written at once, as the file reads.
    void TryNow() {
        // Only the entry just pushed is tried. Older ones wait for Finish, even if their target
        // has been created since.
        TPending& P = FPending.back();
        if (TComponent* C = Find(P.Name)) {
            // Taken off the queue before the callback runs, because P refers into the vector and a
            // nested Resolve could reallocate it.
            TPending Now = std::move(P);
            FPending.pop_back();
            Run(Now.Assign, C, Now.Line);
        }
    }

    void Run(const std::function<void(TComponent*)>& Assign, TComponent* C, int Line) const {
        try {
            Assign(C);
        } catch (const std::exception& E) {
            Rethrow(E, Line, "");
        }
    }

    TComponent* FRoot;
    std::string FFile;
    std::vector<TPending> FPending;
};

// Recursive-descent reader over one text. FTok keeps a reference to Text, so that string must
// outlive the parser. FValues pulls from the same FTok, so each construct must consume exactly its
// own tokens.
class TParser {
  public:
    TParser(TComponent* Root, const std::string& Text, const std::string& File)
        : FRoot(Root), FTok(Text, File), FValues(FTok), FRefs(Root, File), FFile(File) {}

    // The root enters its loading state before its first property is written, and its Loaded comes
    // last, after those of the created components. Finish must come before them all, or Loaded
    // would run with references still unset.
    void Run() {
        FRoot->BeginLoading();
        ReadObject(nullptr);
        if (FTok.Peek().Kind != tkEnd) {
            FTok.Fail(FTok.Peek().Line,
                      "expected the end of the file after the root object's 'end'");
        }
        FRefs.Finish();
        // What a component does once loaded (a dataset opening) may fail as well; that error
        // too names the file and the line of the component's object.
        for (size_t I = 0; I < FCreated.size(); ++I) {
            LoadedOrRethrow(FCreated[I], FCreatedLines[I]);
        }
        LoadedOrRethrow(FRoot, FRootLine);
    }

  private:
    void LoadedOrRethrow(TComponent* C, int Line) {
        try {
            C->Loaded();
        } catch (const EFormFileError&) {
            throw;
        } catch (const std::exception& E) {
            FRefs.Rethrow(E, Line, "loading '" + C->Name() + "': ");
        }
    }

    static bool IsObjectWord(const TToken& T) {
        return T.Kind == tkIdent &&
               (T.Text == "object" || T.Text == "inherited" || T.Text == "inline");
    }

    // True when Class is Base or registered as descending from it.
    static bool InheritsFrom(const std::string& Class, const std::string& Base) {
        // Climbs the registry by parent name and stops at the first name that is not registered.
        // An unregistered class therefore descends from nothing here, not even from itself.
        for (const TClassInfo* Info = FindClassInfo(Class); Info;
             Info = FindClassInfo(Info->ParentClassName)) {
            if (SameText(Info->ClassName, Base)) {
                return true;
            }
        }
        return false;
    }

    // The class whose writers act on the root: the stored one when it is registered and the
    // root is one of it (any other would run its writers on the wrong object), otherwise the
    // root's own registered class, for a stored class of the program's own (TForm1).
    std::string RootClass(const std::string& FileClass, int Line) {
        const char* Own = dynamic_cast<TCustomForm*>(FRoot)   ? "TForm"
                          : dynamic_cast<TDataModule*>(FRoot) ? "TDataModule"
                                                              : "TComponent";
        if (FindClassInfo(FileClass)) {
            if (!InheritsFrom(Own, FileClass)) {
                FTok.Fail(Line, "the root object's class '" + FileClass + "' does not fit a " +
                                    Own + ", which the file is read into");
            }
            return FileClass;
        }
        // A root that is neither a form nor a data module has no fallback, so an unregistered
        // class name is an error there.
        if (std::string(Own) != "TComponent") {
            return Own;
        }
        FTok.Fail(Line, "unknown class '" + FileClass + "'");
    }

    // object Name: TClass <properties> <objects> end
    void ReadObject(TComponent* Parent) {
        // Held for the whole call, so nested objects and the values inside them draw on one depth
        // count. It is released on return or when an exception passes.
        TValueReader::TNesting Level(FValues, FTok.Peek().Line);
        TToken Word = FTok.Next();
        if (!IsObjectWord(Word)) {
            FTok.Fail(Word.Line, "expected 'object'" + Found(Word));
        }
        TToken Name = FValues.ExpectIdent("a component name");
        // A dot would make the component unreachable, because Resolve splits references at the
        // first dot.
        if (Name.Text.find('.') != std::string::npos) {
            FTok.Fail(Name.Line, "a component name may not contain '.' ('" + Name.Text + "')");
        }
        FValues.ExpectSymbol(":", "':' and a class name after '" + Name.Text + "'");
        TToken Class = FValues.ExpectIdent("a class name");
        // The bracketed index must be an integer but is then dropped; components are created in
        // the order the file lists them.
        if (FTok.Peek().Kind == tkSymbol && FTok.Peek().Text == "[") {
            FTok.Next();
            TToken Index = FTok.Next();
            if (Index.Kind != tkInteger) {
                FTok.Fail(Index.Line, "expected a creation index" + Found(Index));
            }
            FValues.ExpectSymbol("]", "']'");
        }

        TComponent* Instance = nullptr;
        std::string ClassName;
        if (!Parent) {
            // The root already exists, so it is only named. That happens before its properties and
            // children are read, because Resolve, Find and the duplicate test compare against
            // FRoot->Name().
            Instance = FRoot;
            FRootLine = Class.Line;
            ClassName = RootClass(Class.Text, Class.Line);
            FRoot->SetName(Name.Text);
        } else {
            const TClassInfo* Info = FindClassInfo(Class.Text);
            if (!Info) {
                FTok.Fail(Class.Line, "unknown class '" + Class.Text + "'");
            }
            if (!Info->Create) {
                FTok.Fail(Class.Line, "class '" + Class.Text + "' cannot be created");
            }
            // The test goes through the root, which is the owner of each created component, so a
            // name must be unique across all nesting levels and not just among siblings.
            if (FRoot->FindComponent(Name.Text) || SameText(Name.Text, FRoot->Name())) {
                FTok.Fail(Name.Line, "duplicate component name '" + Name.Text + "'");
            }
            try {
                Instance = Info->Create(FRoot);
                // Loading begins before the name and parent are set, so the component is already
                // in that state when they arrive. FCreated and FCreatedLines are pushed together
                // because Run pairs them by index.
                Instance->BeginLoading();
                FCreated.push_back(Instance);
                FCreatedLines.push_back(Class.Line);
                Instance->SetName(Name.Text);
                Instance->SetParentComponent(Parent);
            } catch (const EFormFileError&) {
                throw;
            } catch (const std::exception& E) {
                FRefs.Rethrow(E, Class.Line, "creating '" + Name.Text + "': ");
            }
            ClassName = Class.Text;
        }

        while (true) {
            // T refers to the tokenizer's look-ahead slot, which the next scan overwrites, so it
            // may be used only until more tokens are read.
            const TToken& T = FTok.Peek();
            if (T.Kind == tkIdent && T.Text == "end") {
                FTok.Next();
                return;
            }
            if (IsObjectWord(T)) {
                // Properties and nested objects may alternate. The child is read up to its own
                // 'end' before the parent goes on.
                ReadObject(Instance);
                continue;
            }
            if (T.Kind != tkIdent) {
                FTok.Fail(T.Line, "expected a property name, 'object' or 'end'" + Found(T));
            }
            TToken Prop = FTok.Next();
            FValues.ExpectSymbol("=", "'=' after the property name '" + Prop.Text + "'");
            // The value is read before the writer is looked up, so a malformed value is reported
            // ahead of an unknown property.
            TPropValue Value = FValues.ReadValue();
            const TPropWriter* Writer = FindPropWriter(ClassName, Prop.Text);
            if (!Writer) {
                FTok.Fail(Prop.Line, "unknown property '" + Prop.Text + "' of class " + ClassName);
            }
            try {
                (*Writer)(Instance, Value, FRefs);
            } catch (const std::exception& E) {
                FRefs.Rethrow(E, Prop.Line, "property '" + Prop.Text + "' of " + Name.Text + ": ");
            }
        }
    }

    TComponent* FRoot;
    TTokenizer FTok;
    TValueReader FValues;
    TResolver FRefs;
    std::string FFile;
    std::vector<TComponent*> FCreated;
    std::vector<int> FCreatedLines; // the line of each created component's object
    int FRootLine = 1;
};

} // namespace

void ReadFormText(TComponent* Root, const std::string& Text, const std::string& FileName) {
    TParser Parser(Root, Text, FileName);
    Parser.Run();
}

void ReadFormFile(TComponent* Root, const std::string& Path) {
    // Opened as binary so that line ends reach the tokenizer as stored.
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        throw EFormFileError(Path + ": cannot open the form file");
    }
    std::ostringstream S;
    S << In.rdbuf();
    // The temporary string lives until this call returns, which covers the tokenizer's reference
    // to it.
    ReadFormText(Root, S.str(), Path);
}
