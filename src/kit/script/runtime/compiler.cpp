/*
 * Turns syntax trees into executable statement and expression trees. CompileProgram declares
 * routine names first, then compiles globals, routine bodies and the main statements, while
 * CompileStandalone handles a single expression. FContexts is a stack with one RoutineContext for
 * the main block and for each routine being compiled; scopes, frame slots, with-objects and
 * handlers are kept there. Names go through CompileIdent and ResolveName, calls through
 * CompileCall and CompileDirectCall, and Fold replaces constant operations by their result. Errors
 * are raised by Fail with the position of the node concerned.
 */
#include "kit/script/runtime/compiler.h"

#include "kit/script/runtime/builtins.h"
#include "kit/script/runtime/objects.h"

#include "fr3/classes/report.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"

namespace zarvel::script {

// What the compiler knows about one frame while compiling it. The slot numbers handed out here
// become positions in the frame at run time, so they must agree with the slot count stored when
// the context is popped.
struct Compiler::RoutineContext {
  Routine* routine = nullptr;  // null for the main block and standalone expressions
  std::vector<QHash<QString, std::pair<int, bool>>> scopes;  // name -> (slot or ref index, by ref)
  // Routines declared directly inside this one, by folded name; the pointers are borrowed from the
  // script's routines list.
  QHash<QString, Routine*> nested;
  // Grows throughout the routine and is not reset when a scope closes, so variables of sibling
  // blocks get different slots.
  int nextSlot = 0;
  // Slots holding the objects of the enclosing with statements, outermost first.
  std::vector<int> withSlots;
  // Saved-error slots of the except blocks being compiled, innermost last; a raise statement takes
  // the last one.
  std::vector<int> handlerSlots;
  bool isolated = false;  // sees no locals of the contexts around it
};

namespace {

bool Is(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsCFamily(ScriptLanguage l) {
  return l == ScriptLanguage::Cpp || l == ScriptLanguage::JScript;
}

}  // namespace

Compiler::Compiler(RuntimeState& state, ScriptLanguage language,
                   std::function<SourcePos(SourcePos)> mapPos)
    : FState(state),
      FLanguage(language),
      FIgnoreCase(language == ScriptLanguage::Pascal || language == ScriptLanguage::Basic),
      FMapPos(std::move(mapPos)) {}

// Defined here, where RoutineContext is complete, because destroying the owning pointers in
// FContexts needs the full type.
Compiler::~Compiler() = default;

// Leaves by exception, so callers rely on their condition in the code that follows.
void Compiler::Fail(const SyntaxNode& at, const QString& message) const {
  throw FState.ErrorAt(Pos(at), message);
}

// Slots are counted per routine, so this must be called while the routine that will own the
// variable is on top of FContexts.
int Compiler::NewSlot() { return FContexts.back()->nextSlot++; }

// Enters the name in the innermost scope. A second declaration in the same scope replaces the
// first, and names compiled from then on refer to the new slot. With byRef set the number is an
// index among the reference parameters, not a frame slot.
void Compiler::DeclareLocal(const QString& name, int slot, bool byRef) {
  FContexts.back()->scopes.back().insert(Key(name), {slot, byRef});
}

// Gives the zero value a variable of the type starts with: 0, 0.0, an empty text, False, date 0,
// or an array filled with its element's zero. A missing type or a name not listed gives the empty
// Value. Type names match in any case, whatever the language.
Value Compiler::InitialValueOf(const SyntaxNode* typeRef) {
  if (!typeRef) return {};
  const QStringView type = typeRef->Text();
  static const char16_t* const integers[] = {
      u"Integer",  u"Cardinal", u"Byte", u"Word", u"LongInt", u"Int64", u"SmallInt",
      u"ShortInt", u"LongWord", u"int",  u"long", u"short",   u"Long",  u"byte"};
  static const char16_t* const reals[] = {u"Double",   u"Extended", u"Single", u"Real",
                                          u"Currency", u"float",    u"double"};
  static const char16_t* const texts[] = {u"String", u"WideString", u"AnsiString", u"string",
                                          u"Char",   u"WideChar",   u"char"};
  for (const char16_t* t : integers)
    if (Is(type, t)) return Value(std::int64_t{0});
  for (const char16_t* t : reals)
    if (Is(type, t)) return Value(0.0);
  for (const char16_t* t : texts)
    if (Is(type, t)) return Value(QString());
  if (Is(type, u"Boolean") || Is(type, u"bool")) return Value(false);
  if (Is(type, u"TDateTime") || Is(type, u"TDate") || Is(type, u"TTime") || Is(type, u"Date"))
    return Value::DateTime(0);
  if (type == u"array") {
    // dimensions, then the element type
    std::vector<std::pair<std::int64_t, std::int64_t>> dims;
    const SyntaxNode* element = nullptr;
    // The children that are no TypeRef are dimensions, in order from the outermost; the TypeRef
    // child is the element type. It may be missing, in which case the elements start empty.
    for (int i = 0; i < typeRef->Count(); ++i) {
      const SyntaxNode& d = *typeRef->Child(i);
      if (d.Kind() == SyntaxKind::TypeRef) {
        element = &d;
        continue;
      }
      auto bound = [&](const SyntaxNode& n) -> std::int64_t {
        // A bound may be an expression as long as folding reduces it to a constant: 2*5 becomes 10
        // here, whereas a variable is rejected.
        ExprPtr e = Fold(CompileExpr(n));
        const Value* c = e->Constant();
        if (!c) Fail(n, QStringLiteral("Constant expression expected"));
        try {
          return c->ToInt64();
        } catch (const Exception& ex) {
          // A constant that cannot be converted to an integer is reported at the bound itself,
          // with the conversion's own message.
          Fail(n, ex.Message());
        }
      };
      if (d.Kind() == SyntaxKind::Range) {
        dims.emplace_back(bound(*d.Child(0)), bound(*d.Child(1)));
      } else {
        const std::int64_t n = bound(d);
        // BasicScript Dim a(10) has elements 0..10; C-style int a[10] has 0..9
        dims.emplace_back(0, FLanguage == ScriptLanguage::Basic ? n : n - 1);
      }
    }
    // Builds one dimension per level and recurses for the next. For [1..3, 0..1] level 0 makes
    // three items with low bound 1, each an array of two elements with low bound 0, and level 2
    // supplies the element's zero.
    std::function<Value(std::size_t)> make = [&](std::size_t level) -> Value {
      if (level == dims.size()) return InitialValueOf(element);
      const auto [lo, hi] = dims[level];
      // Both bounds are included, so 1..3 counts 3 and 5..4 counts 0, which gives an empty array.
      // A range like 5..3 counts -1 and is refused below.
      const std::int64_t count = hi - lo + 1;
      if (count < 0 || count > FState.options.maxArrayLength)
        Fail(*typeRef, QStringLiteral("Array too large"));
      std::vector<Value> items;
      items.reserve(static_cast<std::size_t>(count));
      // make runs anew for each item rather than copying one, so that sub-arrays are separate
      // objects.
      for (std::int64_t i = 0; i < count; ++i) items.push_back(make(level + 1));
      Value v = Value::FromArray(std::move(items));
      v.RawArray()->low = lo;
      return v;
    };
    // An array without dimensions starts empty.
    if (dims.empty()) return Value::FromArray({});
    std::int64_t total = 1;
    // The product of the dimensions is tested before anything is built, since dimensions that are
    // acceptable one by one can multiply beyond the limit: with a limit of 1000, 100 by 100 fails.
    // Reversed ranges count as 0 here and are caught by make.
    for (const auto& [lo, hi] : dims) {
      total *= std::max<std::int64_t>(hi - lo + 1, 0);
      if (total > FState.options.maxArrayLength) Fail(*typeRef, QStringLiteral("Array too large"));
    }
    return make(0);
  }
  return {};
}

// --- declarations

Routine* Compiler::DeclareRoutine(const SyntaxNode& node, QHash<QString, Routine*>& table,
                                  int level) {
  const QString name = node.Text().toString();
  if (name.isEmpty()) Fail(node, QStringLiteral("Function expressions are not supported"));
  // A reference into the table, so a new entry is filled in by the assignment below. A forward
  // declaration and its definition have the same key and therefore share one Routine, which keeps
  // pointers already taken to it good.
  Routine*& slot = table[Key(name)];
  if (slot && slot->body) Fail(node, QStringLiteral("Identifier redeclared: '%1'").arg(name));
  if (!slot) {
    // The script owns the Routine through a unique_ptr, so its address stays the same while the
    // list grows. Tables and call expressions hold that plain pointer.
    FScript->routines.push_back(std::make_unique<Routine>());
    slot = FScript->routines.back().get();
    slot->name = name;
    slot->level = level;
  }
  // Set on each declaration, so after a forward declaration the position and kind of the later
  // node count.
  slot->pos = Pos(node);
  slot->isFunction = node.Kind() == SyntaxKind::Function;
  return slot;
}

// Enters the names before bodies are compiled, so that a name can be found ahead of its body. It
// looks at direct children and passes over functions without a name, which are refused where they
// appear as expressions.
void Compiler::DeclareRoutinesIn(const SyntaxNode& block, QHash<QString, Routine*>& table,
                                 int level) {
  for (int i = 0; i < block.Count(); ++i) {
    const SyntaxNode& c = *block.Child(i);
    if ((c.Kind() == SyntaxKind::Procedure || c.Kind() == SyntaxKind::Function) &&
        !c.Text().isEmpty())
      DeclareRoutine(c, table, level);
  }
}

// Compiles a routine in a fixed order: parameters, names of nested routines, local declarations,
// nested bodies, then its own body. Nested bodies come after the declarations because they may
// refer to these locals, and such references need the slot numbers.
void Compiler::CompileRoutine(const SyntaxNode& node, Routine& routine) {
  const SyntaxNode* body = node.FindChild(SyntaxKind::Block);
  if (!body) return;  // a forward declaration
  auto context = std::make_unique<RoutineContext>();
  context->routine = &routine;
  context->scopes.emplace_back();
  FContexts.push_back(std::move(context));
  // Taken after the push, since the local pointer has been moved from. The object lives on the
  // heap, so the reference survives further pushes made for nested routines.
  RoutineContext& ctx = *FContexts.back();
  const int level = static_cast<int>(FContexts.size()) - 1;

  routine.params.clear();
  routine.initialSlots.clear();
  // Reference parameters are numbered apart from frame slots. For (a, var b, c) a gets slot 0, b
  // reference 0 and c slot 1.
  int refs = 0;
  for (int i = 0; i < node.Count(); ++i) {
    const SyntaxNode& c = *node.Child(i);
    if (c.Kind() != SyntaxKind::Param && c.Kind() != SyntaxKind::VarParam &&
        c.Kind() != SyntaxKind::ConstParam)
      continue;
    ParamInfo p;
    p.name = c.Text().toString();
    p.byRef = c.Kind() == SyntaxKind::VarParam;
    p.slot = p.byRef ? refs++ : NewSlot();
    // A child that is no type is the default value. It is compiled before the parameter is
    // declared, so it cannot refer to the parameter itself.
    for (int k = 0; k < c.Count(); ++k)
      if (c.Child(k)->Kind() != SyntaxKind::TypeRef)
        p.defaultValue = Fold(CompileExpr(*c.Child(k)));
    DeclareLocal(p.name, p.slot, p.byRef);
    routine.params.push_back(std::move(p));
  }
  routine.refCount = refs;
  routine.initialResult = Value();
  if (routine.isFunction) {
    // the result starts as its type's zero
    if (const SyntaxNode* type = node.FindChild(SyntaxKind::TypeRef))
      routine.initialResult = InitialValueOf(type);
  }
  for (int i = 0; i < node.Count(); ++i) {
    const SyntaxNode& c = *node.Child(i);
    if (c.Kind() == SyntaxKind::Procedure || c.Kind() == SyntaxKind::Function)
      DeclareRoutine(c, ctx.nested, level + 1);
  }
  DeclareRoutinesIn(*body, ctx.nested, level + 1);
  // Collects the initialisers of the declared variables. Compiling them here also declares the
  // names, which is why it precedes the nested bodies below.
  std::vector<StmtPtr> prologue;
  for (int i = 0; i < node.Count(); ++i) {
    const SyntaxNode& c = *node.Child(i);
    if (c.Kind() == SyntaxKind::VarDecl || c.Kind() == SyntaxKind::ConstDecl) {
      if (StmtPtr s = CompileVarDecl(c, false)) prologue.push_back(std::move(s));
    }
  }
  for (int i = 0; i < node.Count(); ++i) {
    const SyntaxNode& c = *node.Child(i);
    // The lookup finds an entry because the loops above declared the same children under the same
    // key.
    if (c.Kind() == SyntaxKind::Procedure || c.Kind() == SyntaxKind::Function)
      CompileRoutine(c, *ctx.nested.value(Key(c.Text())));
  }
  for (int i = 0; i < body->Count(); ++i) {
    const SyntaxNode& c = *body->Child(i);
    if ((c.Kind() == SyntaxKind::Procedure || c.Kind() == SyntaxKind::Function) &&
        !c.Text().isEmpty())
      CompileRoutine(c, *ctx.nested.value(Key(c.Text())));
  }
  // The initialisers are put ahead of the body, so they run at the start of each call and locals
  // do not keep values from an earlier one.
  auto block = std::make_unique<BlockStmt>(Pos(*body));
  for (StmtPtr& s : prologue) block->body.push_back(std::move(s));
  // No new scope: names declared at the top of the body join the scope of the parameters and
  // declared variables.
  StmtPtr main = CompileBlock(*body, false);
  block->body.push_back(std::move(main));
  // Set last; until here a null body marks the routine as declared but not yet compiled.
  routine.body = std::move(block);
  // by-reference arguments that are no plain variable get a temporary at the end of the frame
  routine.slotCount = ctx.nextSlot + static_cast<int>(routine.params.size());
  FContexts.pop_back();
}

// Compiles a declaration to an assignment that runs where the declaration stands. The target is a
// global when asked for, otherwise a new slot in the current frame.
StmtPtr Compiler::CompileVarDecl(const SyntaxNode& node, bool global) {
  const QString name = node.Text().toString();
  const SyntaxNode* type = node.FindChild(SyntaxKind::TypeRef);
  const SyntaxNode* init = nullptr;
  for (int i = 0; i < node.Count(); ++i)
    if (node.Child(i)->Kind() != SyntaxKind::TypeRef) init = node.Child(i);
  // Compiled before the name is declared, so in a local declaration a mention of the same name in
  // the initialiser means the variable outside.
  ExprPtr value = init ? Fold(CompileExpr(*init)) : nullptr;
  const Value initial = InitialValueOf(type);
  if (!value) value = std::make_unique<ConstExpr>(Pos(node), initial);
  // In Pascal a local constant must fold to a value at compile time. Global constants and those of
  // the other languages may be computed when the declaration runs.
  if (node.Kind() == SyntaxKind::ConstDecl && !value->Constant() && !global &&
      FLanguage == ScriptLanguage::Pascal)
    Fail(node, QStringLiteral("Constant expression expected"));
  // arrays are made new each time the declaration runs
  if (initial.IsArray() && !init) {
    // The constant holds a single array built during compilation. Without the call to __CopyArray,
    // each run of the declaration would start from that same array, including changes made to it
    // earlier.
    auto fresh = std::make_unique<CallBuiltinExpr>(Pos(node), FindBuiltin(u"__CopyArray", true),
                                                   QStringLiteral("array"));
    Argument a;
    a.expr = std::move(value);
    fresh->args.push_back(std::move(a));
    value = std::move(fresh);
  }
  if (global) {
    const int index = FState.GlobalSlot(name, true);
    // The expression keeps this address instead of the index, so the storage of the globals must
    // not move while compiled code exists.
    Value* address = &FState.globals[static_cast<std::size_t>(index)];
    return std::make_unique<AssignStmt>(Pos(node), std::make_unique<GlobalExpr>(Pos(node), address),
                                        std::move(value));
  }
  // The slot is taken after the initialiser has been compiled, in keeping with the order in which
  // the name becomes visible.
  const int slot = NewSlot();
  DeclareLocal(name, slot, false);
  return std::make_unique<LocalAssignStmt>(Pos(node), slot, std::move(value));
}

// Compiles a whole script into the given LoadedScript. Names of routines come first, then global
// declarations, routine bodies and finally the other statements, so the later steps can resolve
// what the earlier ones declared.
void Compiler::CompileProgram(const SyntaxNode& program, LoadedScript& script) {
  // Set just for the duration of this call. DeclareRoutine stores new routines through it, and the
  // statement code uses it to recognise the top level of a script.
  FScript = &script;
  auto main = std::make_unique<RoutineContext>();
  main->scopes.emplace_back();
  // The context of the main block stays at the bottom of the stack while routines are compiled
  // above it.
  FContexts.push_back(std::move(main));
  DeclareRoutinesIn(program, script.topRoutines, 0);
  // C++Script's main block and JScript's top level may declare routines among their statements
  for (int i = 0; i < program.Count(); ++i)
    if (program.Child(i)->Kind() == SyntaxKind::Block)
      DeclareRoutinesIn(*program.Child(i), script.topRoutines, 0);
  auto block = std::make_unique<BlockStmt>(Pos(program));
  // globals first (their initial values), so routines see them declared
  std::vector<const SyntaxNode*> statements;
  // Declarations are compiled at once; statements are set aside until the routine bodies are done,
  // keeping their order. Routines, uses clauses and directives add nothing to the main block.
  for (int i = 0; i < program.Count(); ++i) {
    const SyntaxNode& c = *program.Child(i);
    switch (c.Kind()) {
      case SyntaxKind::VarDecl:
      case SyntaxKind::ConstDecl: block->body.push_back(CompileVarDecl(c, true)); break;
      case SyntaxKind::Procedure:
      case SyntaxKind::Function:
      case SyntaxKind::Uses:
      case SyntaxKind::Directive: break;
      default: statements.push_back(&c); break;
    }
  }
  auto compileRoutines = [&](const SyntaxNode& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
      const SyntaxNode& c = *parent.Child(i);
      if ((c.Kind() == SyntaxKind::Procedure || c.Kind() == SyntaxKind::Function) &&
          !c.Text().isEmpty()) {
        // the routine in the table is the one whose body this node gives (or its forward
        // declaration)
        Routine* r = script.topRoutines.value(Key(c.Text()));
        // A forward declaration has no block and is passed over; the node with the body fills the
        // shared Routine.
        if (c.FindChild(SyntaxKind::Block)) CompileRoutine(c, *r);
      }
    }
  };
  compileRoutines(program);
  for (int i = 0; i < program.Count(); ++i)
    if (program.Child(i)->Kind() == SyntaxKind::Block) compileRoutines(*program.Child(i));
  // Appended after the global initialisers, so the globals have their starting values when the
  // first statement runs.
  for (const SyntaxNode* s : statements) block->body.push_back(CompileStatement(*s));
  script.main = std::move(block);
  // Read before the pop, as the count is lost with the context. It covers main-block variables
  // that are slots rather than globals, and helper slots such as those of with and try.
  script.mainSlots = FContexts.back()->nextSlot;
  FContexts.pop_back();
  FScript = nullptr;
}

// Compiles one expression in an empty frame of its own. No script is being compiled at this point,
// so routines are found through the script held by the runtime state. The caller gets the frame
// size in slotCount and must provide that many slots.
ExprPtr Compiler::CompileStandalone(const SyntaxNode& expression, int& slotCount) {
  auto context = std::make_unique<RoutineContext>();
  context->scopes.emplace_back();
  FContexts.push_back(std::move(context));
  ExprPtr root = Fold(CompileExpr(expression));
  slotCount = FContexts.back()->nextSlot;
  FContexts.pop_back();
  return root;
}

// --- statements

StmtPtr Compiler::CompileBlock(const SyntaxNode& node, bool newScope) {
  auto block = std::make_unique<BlockStmt>(Pos(node));
  // Routine bodies and the init part of a C-style for pass false, because their declarations
  // belong to the scope that is already open.
  if (newScope) FContexts.back()->scopes.emplace_back();
  for (int i = 0; i < node.Count(); ++i) {
    const SyntaxNode& c = *node.Child(i);
    if (c.Kind() == SyntaxKind::Procedure || c.Kind() == SyntaxKind::Function)
      continue;  // compiled with the routine
    block->body.push_back(CompileStatement(c));
  }
  if (newScope) FContexts.back()->scopes.pop_back();
  // A block with one statement is replaced by that statement, which saves a node at run time. An
  // empty block stays a BlockStmt, so the result is not null.
  if (block->body.size() == 1) return std::move(block->body.front());
  return block;
}

StmtPtr Compiler::CompileStatement(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  switch (node.Kind()) {
    case SyntaxKind::Block: return CompileBlock(node);
    case SyntaxKind::ExprStatement: {
      const SyntaxNode& e = *node.Child(0);
      // Pascal and Basic call methods without parentheses: Memo1.Lines.Clear
      if (e.Kind() == SyntaxKind::Member && !IsCFamily(FLanguage)) {
        // A member that forms the whole statement is compiled as a call without arguments. In the
        // C-like languages the parentheses are required for that, so there it stays a plain
        // expression.
        auto call =
            std::make_unique<MethodCallExpr>(Pos(e), CompileExpr(*e.Child(0)), e.Text().toString());
        return std::make_unique<ExprStmt>(pos, std::move(call));
      }
      return std::make_unique<ExprStmt>(pos, CompileExpr(e));
    }
    case SyntaxKind::Assign: return CompileAssign(node);
    case SyntaxKind::VarDecl:
    case SyntaxKind::ConstDecl: {
      // Among main-block statements a declared name becomes a global, except in C++Script, where
      // it is a slot of the main block. The size of the stack and the missing routine identify the
      // main block, and FScript rules out a standalone expression.
      const bool global = FContexts.size() == 1 && !FContexts.back()->routine &&
                          FScript != nullptr && FLanguage != ScriptLanguage::Cpp;
      return CompileVarDecl(node, global);
    }
    case SyntaxKind::If: {
      ExprPtr c = Fold(CompileExpr(*node.Child(0)));
      StmtPtr then = CompileStatement(*node.Child(1));
      // A third child is the else part; without one the pointer is null.
      StmtPtr otherwise = node.Count() > 2 ? CompileStatement(*node.Child(2)) : nullptr;
      return std::make_unique<IfStmt>(pos, std::move(c), std::move(then), std::move(otherwise));
    }
    case SyntaxKind::While:
    case SyntaxKind::Until: {
      // For the loops that test first the condition is child 0 and the body child 1; for DoWhile
      // and Repeat below it is the reverse.
      ExprPtr c = Fold(CompileExpr(*node.Child(0)));
      StmtPtr body = CompileStatement(*node.Child(1));
      const auto test = node.Kind() == SyntaxKind::While ? LoopStmt::Test::WhileFirst
                                                         : LoopStmt::Test::UntilFirst;
      return std::make_unique<LoopStmt>(pos, test, std::move(c), std::move(body));
    }
    case SyntaxKind::DoWhile:
    case SyntaxKind::Repeat: {
      StmtPtr body = CompileStatement(*node.Child(0));
      ExprPtr c = Fold(CompileExpr(*node.Child(1)));
      const auto test = node.Kind() == SyntaxKind::DoWhile ? LoopStmt::Test::WhileAfter
                                                           : LoopStmt::Test::UntilAfter;
      return std::make_unique<LoopStmt>(pos, test, std::move(c), std::move(body));
    }
    case SyntaxKind::Loop:
      return std::make_unique<LoopStmt>(pos, LoopStmt::Test::Never, nullptr,
                                        CompileStatement(*node.Child(0)));
    case SyntaxKind::ForTo:
    case SyntaxKind::ForC:
    case SyntaxKind::ForIn: return CompileFor(node);
    case SyntaxKind::Case: return CompileCase(node);
    case SyntaxKind::Try: return CompileTry(node);
    case SyntaxKind::With: return CompileWith(node);
    case SyntaxKind::Raise: {
      ExprPtr value = node.Count() ? CompileExpr(*node.Child(0)) : nullptr;
      // A raise inside an except block is given the slot of the innermost saved error; outside
      // such a block it gets -1.
      const auto& handlers = FContexts.back()->handlerSlots;
      return std::make_unique<RaiseStmt>(pos, std::move(value),
                                         handlers.empty() ? -1 : handlers.back());
    }
    case SyntaxKind::Break: return std::make_unique<JumpStmt>(pos, Flow::Break, nullptr);
    case SyntaxKind::Continue: return std::make_unique<JumpStmt>(pos, Flow::Continue, nullptr);
    case SyntaxKind::Exit: {
      const QStringView what = node.Text();
      // Exit followed by sub, function or property leaves the routine, as does a bare Exit.
      // Another word names a loop, and the statement becomes a break.
      if (!what.isEmpty() && !Is(what, u"sub") && !Is(what, u"function") && !Is(what, u"property"))
        return std::make_unique<JumpStmt>(pos, Flow::Break, nullptr);  // Exit For / Exit Do
      // Pascal's exit may carry a value; without an argument the jump has none.
      return std::make_unique<JumpStmt>(pos, Flow::Exit,
                                        node.Count() ? CompileExpr(*node.Child(0)) : nullptr);
    }
    case SyntaxKind::Return:
      return std::make_unique<JumpStmt>(pos, Flow::Exit,
                                        node.Count() ? Fold(CompileExpr(*node.Child(0))) : nullptr);
    case SyntaxKind::Empty: return std::make_unique<EmptyStmt>(pos);
    // Their work is done elsewhere, so what remains in the statement list does nothing.
    case SyntaxKind::Procedure:
    case SyntaxKind::Function:
    case SyntaxKind::Uses:
    case SyntaxKind::Directive: return std::make_unique<EmptyStmt>(pos);
    default:
      // C++Script and JScript allow any expression as a statement
      return std::make_unique<ExprStmt>(pos, CompileExpr(node));
  }
}

// Gives the assignable side of an expression, or null if it has none. The result points into the
// same object and does not own it.
LValue* Compiler::AsLValue(Expr* expr) const { return dynamic_cast<LValue*>(expr); }

// Compiles something that will be written to. Identifiers take the assigning path of ResolveName,
// where a function's own name can mean its result and JScript may create a global; what comes back
// is certain to be an LValue.
ExprPtr Compiler::CompileTarget(const SyntaxNode& node) {
  ExprPtr target = node.Kind() == SyntaxKind::Ident ? CompileIdent(node, true) : CompileExpr(node);
  if (!AsLValue(target.get())) Fail(node, QStringLiteral("Left side cannot be assigned to"));
  return target;
}

StmtPtr Compiler::CompileAssign(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  const QStringView op = node.Text();
  // The target comes before the value: in JScript it may create the global, and a mention of that
  // name in the value then resolves to it.
  ExprPtr target = CompileTarget(*node.Child(0));
  ExprPtr value = Fold(CompileExpr(*node.Child(1)));
  // Reading a constant, a local or a global changes nothing, so the update statement may take such
  // an operand without altering the order of side effects.
  auto pure = [](const Expr* e) {
    return dynamic_cast<const ConstExpr*>(e) || dynamic_cast<const LocalExpr*>(e) ||
           dynamic_cast<const GlobalExpr*>(e);
  };
  if (op == u":=" || op == u"=") {
    if (auto* local = dynamic_cast<LocalExpr*>(target.get())) {
      // local := local + x
      if (auto* binary = dynamic_cast<BinaryExpr*>(value.get());
          binary &&
          (binary->op == BinaryOp::Add || binary->op == BinaryOp::Sub ||
           binary->op == BinaryOp::Concat) &&
          pure(binary->right.get())) {
        // Recognises a variable updated from itself: x := x + 5 becomes a LocalUpdateStmt on the
        // slot of x with Add and 5. The variable has to be the left operand, so x := y + x is
        // compiled as an ordinary assignment.
        if (auto* left = dynamic_cast<LocalExpr*>(binary->left.get());
            left && left->slot == local->slot)
          return std::make_unique<LocalUpdateStmt>(pos, local->slot, binary->op,
                                                   std::move(binary->right));
      }
      // A variable of the current frame is written by slot number. Reference parameters and
      // variables of outer routines are different expression types and take the general assignment
      // below.
      return std::make_unique<LocalAssignStmt>(pos, local->slot, std::move(value));
    }
    return std::make_unique<AssignStmt>(pos, std::move(target), std::move(value));
  }
  // Drops the final = of a compound operator, so += is looked up as +.
  const QStringView binary = op.chopped(1);
  std::optional<BinaryOp> bop =
      BinaryOpOf(binary, FLanguage == ScriptLanguage::Basic, IsCFamily(FLanguage));
  if (!bop) Fail(node, QStringLiteral("Operator not supported: %1").arg(op));
  if (auto* local = dynamic_cast<LocalExpr*>(target.get());
      local && pure(value.get()) &&
      (*bop == BinaryOp::Add || *bop == BinaryOp::Sub || *bop == BinaryOp::Concat))
    return std::make_unique<LocalUpdateStmt>(pos, local->slot, *bop, std::move(value));
  // Read before target is moved into the call: arguments are evaluated in no fixed order, so
  // fetching it inside the call could meet an empty pointer. The object itself stays where it is,
  // so the pointer remains good.
  LValue* lvalue = AsLValue(target.get());
  auto update =
      std::make_unique<UpdateExpr>(pos, lvalue, std::move(target), *bop, std::move(value), false);
  return std::make_unique<ExprStmt>(pos, std::move(update));
}

StmtPtr Compiler::CompileFor(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  // A scope for the loop, so that a variable declared in its header is gone after the loop yet
  // visible in the body.
  FContexts.back()->scopes.emplace_back();
  StmtPtr result;
  if (node.Kind() == SyntaxKind::ForTo) {
    ExprPtr counter = CompileTarget(*node.Child(0));
    ExprPtr start = Fold(CompileExpr(*node.Child(1)));
    ExprPtr end = Fold(CompileExpr(*node.Child(2)));
    // The children are counter, start, end, an optional step, and the body last. With five
    // children the fourth is the step; with four there is none and a null is passed.
    ExprPtr step = node.Count() > 4 ? Fold(CompileExpr(*node.Child(3))) : nullptr;
    StmtPtr body = CompileStatement(*node.Child(node.Count() - 1));
    result =
        std::make_unique<ForToStmt>(pos, std::move(counter), std::move(start), std::move(end),
                                    std::move(step), std::move(body), node.Text() == u"downto");
  } else if (node.Kind() == SyntaxKind::ForC) {
    // the declarations of the init part belong to the loop's scope, not to a block of their own
    const SyntaxNode& first = *node.Child(0);
    StmtPtr init = first.Kind() == SyntaxKind::Empty   ? nullptr
                   : first.Kind() == SyntaxKind::Block ? CompileBlock(first, false)
                                                       : CompileStatement(first);
    // An omitted condition or step is passed as null, as in for (;;).
    ExprPtr condition =
        node.Child(1)->Kind() == SyntaxKind::Empty ? nullptr : Fold(CompileExpr(*node.Child(1)));
    StmtPtr step =
        node.Child(2)->Kind() == SyntaxKind::Empty ? nullptr : CompileStatement(*node.Child(2));
    StmtPtr body = CompileStatement(*node.Child(3));
    result = std::make_unique<ForCStmt>(pos, std::move(init), std::move(condition), std::move(step),
                                        std::move(body));
  } else {
    const SyntaxNode& var = *node.Child(0);
    ExprPtr variable;
    if (var.Kind() == SyntaxKind::VarDecl) {
      // A loop variable declared at the top level of a script is a global; inside a routine it
      // takes a slot in the frame.
      const bool global = FContexts.size() == 1 && !FContexts.back()->routine && FScript != nullptr;
      if (global) {
        const int index = FState.GlobalSlot(var.Text(), true);
        variable = std::make_unique<GlobalExpr>(Pos(var),
                                                &FState.globals[static_cast<std::size_t>(index)]);
      } else {
        const int slot = NewSlot();
        DeclareLocal(var.Text().toString(), slot, false);
        variable = std::make_unique<LocalExpr>(Pos(var), slot);
      }
    } else {
      variable = CompileTarget(var);
    }
    ExprPtr collection = CompileExpr(*node.Child(1));
    StmtPtr body = CompileStatement(*node.Child(2));
    // JScript's for-in walks the indices (keys); the others walk the elements
    result = std::make_unique<ForInStmt>(pos, std::move(variable), std::move(collection),
                                         std::move(body), FLanguage == ScriptLanguage::JScript);
  }
  FContexts.back()->scopes.pop_back();
  return result;
}

// Child 0 is the value compared and the rest are branches. The flag passed to CaseStmt tells
// switch apart from the Pascal and Basic forms.
StmtPtr Compiler::CompileCase(const SyntaxNode& node) {
  auto result =
      std::make_unique<CaseStmt>(Pos(node), CompileExpr(*node.Child(0)), node.Text() == u"switch");
  for (int i = 1; i < node.Count(); ++i) {
    const SyntaxNode& b = *node.Child(i);
    CaseBranch branch;
    if (b.Kind() == SyntaxKind::CaseElse) {
      branch.isElse = true;
      branch.body = b.Count() ? CompileStatement(*b.Child(0)) : std::make_unique<EmptyStmt>(Pos(b));
    } else {
      // The last child is the body and the ones before it are labels: for 1, 3..5: Beep the labels
      // are children 0 and 1 and the body is child 2.
      for (int k = 0; k + 1 < b.Count(); ++k) {
        const SyntaxNode& label = *b.Child(k);
        CaseLabel l;
        if (label.Kind() == SyntaxKind::Range) {
          // A label with high set covers a range; other labels leave it null.
          l.value = Fold(CompileExpr(*label.Child(0)));
          l.high = Fold(CompileExpr(*label.Child(1)));
        } else if (label.Kind() == SyntaxKind::CaseIs) {
          // Basic's Case Is > 5 keeps the operator in compare and 5 as the value. The operator is
          // looked up by Basic's rules, since this form belongs to that language.
          const std::optional<BinaryOp> op = BinaryOpOf(label.Text(), true, false);
          if (!op) Fail(label, QStringLiteral("Operator not supported: %1").arg(label.Text()));
          l.compare = *op;
          l.value = Fold(CompileExpr(*label.Child(0)));
        } else {
          l.value = Fold(CompileExpr(label));
        }
        branch.labels.push_back(std::move(l));
      }
      branch.body = b.Count() ? CompileStatement(*b.Child(b.Count() - 1))
                              : std::make_unique<EmptyStmt>(Pos(b));
    }
    result->branches.push_back(std::move(branch));
  }
  return result;
}

StmtPtr Compiler::CompileTry(const SyntaxNode& node) {
  auto result = std::make_unique<TryStmt>(Pos(node));
  result->body = CompileStatement(*node.Child(0));
  if (const SyntaxNode* except = node.FindChild(SyntaxKind::Except)) {
    RoutineContext& ctx = *FContexts.back();
    // Reserved whenever there is an except part, even without a variable for the error, so that a
    // raise in the handler has a slot to refer to.
    result->savedErrorSlot = NewSlot();
    // The error variable lives in a scope of its own and is unknown after the handler.
    ctx.scopes.emplace_back();
    if (!except->Text().isEmpty()) {
      const int slot = NewSlot();
      DeclareLocal(except->Text().toString(), slot, false);
      result->errorTargetOwned = std::make_unique<LocalExpr>(Pos(*except), slot);
      // Borrowed from errorTargetOwned, which keeps the expression alive.
      result->errorTarget = static_cast<LValue*>(result->errorTargetOwned.get());
    }
    // Pushed after the try body is compiled and popped before the finally part, so a raise in
    // either of those refers to an enclosing handler, if there is one.
    ctx.handlerSlots.push_back(result->savedErrorSlot);
    result->handler = except->Count() ? CompileStatement(*except->Child(0))
                                      : std::make_unique<EmptyStmt>(Pos(*except));
    ctx.handlerSlots.pop_back();
    ctx.scopes.pop_back();
  }
  if (const SyntaxNode* finally = node.FindChild(SyntaxKind::Finally))
    result->finally = finally->Count() ? CompileStatement(*finally->Child(0))
                                       : std::make_unique<EmptyStmt>(Pos(*finally));
  // Without handler and finally part an empty finally is supplied, so a TryStmt has at least one
  // of the two.
  if (!result->handler && !result->finally)
    result->finally = std::make_unique<EmptyStmt>(Pos(node));
  return result;
}

// Evaluates the objects into slots and compiles the body with those slots listed, which makes
// CompileIdent and CompileCall try the objects' members for names in it.
StmtPtr Compiler::CompileWith(const SyntaxNode& node) {
  auto result = std::make_unique<WithStmt>(Pos(node));
  RoutineContext& ctx = *FContexts.back();
  const std::size_t before = ctx.withSlots.size();
  for (int i = 0; i + 1 < node.Count(); ++i) {
    // each object expression sees the ones before it: with Memo1, Font do
    ExprPtr object = CompileExpr(*node.Child(i));
    const int slot = NewSlot();
    result->objects.emplace_back(slot, std::move(object));
    // Added after the object's own expression is compiled. In with Memo1, Font do, Memo1 is looked
    // up without the new slots, Font sees the slot of Memo1, and the body sees both.
    ctx.withSlots.push_back(slot);
  }
  result->body = CompileStatement(*node.Child(node.Count() - 1));
  // Cuts the list back to the enclosing statements' slots, so names after this statement no longer
  // consult these objects. The frame slots themselves are not given back.
  ctx.withSlots.resize(before);
  return result;
}

// --- expressions

ExprPtr Compiler::Fold(ExprPtr expr) {
  // Looks at the top operation alone, so operands must have been folded first. For 2*3+1 the
  // product becomes 6 when it is built, and the sum of 6 and 1 is then folded to 7.
  auto fold2 = [&](Expr* a, Expr* b, auto make) -> ExprPtr {
    if (!a->Constant() || !b->Constant()) return nullptr;
    try {
      return std::make_unique<ConstExpr>(expr->pos, make(*a->Constant(), *b->Constant()));
    } catch (const Exception&) {
      return nullptr;  // left for the run, which reports it where it happens
    }
  };
  if (auto* b = dynamic_cast<BinaryExpr*>(expr.get())) {
    if (ExprPtr folded = fold2(b->left.get(), b->right.get(), [&](const Value& x, const Value& y) {
          // Uses the same division option as the run, so folding does not change what a division
          // by zero yields.
          return ApplyBinary(b->op, x, y, {FState.options.ignoreDivByZero});
        }))
      return folded;
  } else if (auto* u = dynamic_cast<UnaryExpr*>(expr.get());
             u && u->operand->Constant() && u->op == UnaryOp::Negate) {
    try {
      // Turns a negated literal into a constant, so -5 can serve where a constant is required, as
      // in array bounds. If negation throws, the expression is left as it was for the run.
      return std::make_unique<ConstExpr>(expr->pos, Negate(*u->operand->Constant()));
    } catch (const Exception&) {}
  }
  return expr;
}

ExprPtr Compiler::CompileExpr(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  switch (node.Kind()) {
    case SyntaxKind::Number:
      return std::make_unique<ConstExpr>(pos, Value::FromVariant(node.Value()));
    case SyntaxKind::String:
      return std::make_unique<ConstExpr>(pos, Value(node.StringValue().toString()));
    case SyntaxKind::Ident: return CompileIdent(node, false);
    case SyntaxKind::FieldRef: {
      // <DataSet."Field"> or <DataSet.Field>; a reference without a data set is a variable
      const QStringView text = node.Text();
      // The quoted form is tried first, because a quoted field name may itself contain dots.
      const qsizetype quoted = text.indexOf(u".\"");
      QString dataSet, field;
      if (quoted >= 0) {
        dataSet = text.left(quoted).trimmed().toString();
        field = text.mid(quoted + 2).toString();
        if (field.endsWith(u'"')) field.chop(1);
      } else if (const qsizetype dot = text.lastIndexOf(u'.'); dot > 0) {
        dataSet = text.left(dot).trimmed().toString();
        field = text.mid(dot + 1).trimmed().toString();
      } else {
        return std::make_unique<ContextVariableExpr>(pos, text.trimmed().toString());
      }
      return std::make_unique<FieldExpr>(pos, dataSet, field);
    }
    case SyntaxKind::Binary: return CompileBinary(node);
    case SyntaxKind::Unary: return CompileUnary(node);
    case SyntaxKind::Postfix: {
      ExprPtr target = CompileTarget(*node.Child(0));
      // Taken before target is moved, as argument order is not fixed. The final true marks the
      // postfix form; CompileUnary passes false for ++x.
      LValue* lvalue = AsLValue(target.get());
      return std::make_unique<UpdateExpr>(pos, lvalue, std::move(target),
                                          node.Text() == u"++" ? BinaryOp::Add : BinaryOp::Sub,
                                          nullptr, true);
    }
    case SyntaxKind::Assign: {
      ExprPtr target = CompileTarget(*node.Child(0));
      ExprPtr value = Fold(CompileExpr(*node.Child(1)));
      if (node.Text() == u"=" || node.Text() == u":=")
        return std::make_unique<AssignExpr>(pos, std::move(target), std::move(value));
      // An assignment used inside an expression has its operator looked up by C rules, whatever
      // the language.
      const std::optional<BinaryOp> op = BinaryOpOf(node.Text().chopped(1), false, true);
      if (!op) Fail(node, QStringLiteral("Operator not supported: %1").arg(node.Text()));
      LValue* lvalue = AsLValue(target.get());
      return std::make_unique<UpdateExpr>(pos, lvalue, std::move(target), *op, std::move(value),
                                          false);
    }
    case SyntaxKind::Conditional:
      // The parts are folded one by one, but the choice is left to the run even if the condition
      // is constant.
      return std::make_unique<ConditionalExpr>(pos, Fold(CompileExpr(*node.Child(0))),
                                               Fold(CompileExpr(*node.Child(1))),
                                               Fold(CompileExpr(*node.Child(2))));
    case SyntaxKind::Call: return CompileCall(node);
    case SyntaxKind::Index: {
      auto index = std::make_unique<IndexExpr>(pos, CompileExpr(*node.Child(0)));
      for (int i = 1; i < node.Count(); ++i)
        index->indices.push_back(Fold(CompileExpr(*node.Child(i))));
      return index;
    }
    case SyntaxKind::Member:
      return std::make_unique<MemberExpr>(pos, CompileExpr(*node.Child(0)), node.Text().toString());
    case SyntaxKind::ArrayLiteral: {
      auto array = std::make_unique<ArrayExpr>(pos);
      for (int i = 0; i < node.Count(); ++i) {
        const SyntaxNode& e = *node.Child(i);
        if (e.Kind() == SyntaxKind::Range) {
          // A range adds two elements, and the flag on the first says that the next one is its
          // upper bound. [1, 3..5] gives elements 1, 3, 5 with flags false, true, false; the two
          // lists must stay the same length.
          array->elements.push_back(Fold(CompileExpr(*e.Child(0))));
          array->elements.push_back(Fold(CompileExpr(*e.Child(1))));
          array->isRange.push_back(true);
          array->isRange.push_back(false);
        } else {
          array->elements.push_back(Fold(CompileExpr(e)));
          array->isRange.push_back(false);
        }
      }
      return array;
    }
    case SyntaxKind::Function:
    case SyntaxKind::Procedure:
      Fail(node, QStringLiteral("Function expressions are not supported"));
    default: Fail(node, QStringLiteral("Expression expected"));
  }
}

// Searches nested routines from the current context outwards, then the top-level tables. hops says
// how many contexts out the declaring routine lies, 0 being the current one, and -1 marks a
// top-level routine. When null is returned hops is left untouched.
Routine* Compiler::FindRoutine(QStringView name, int& hops) const {
  const QString key = Key(name);
  const int current = static_cast<int>(FContexts.size()) - 1;
  for (int i = current; i >= 0; --i) {
    if (Routine* r = FContexts[static_cast<std::size_t>(i)]->nested.value(key)) {
      hops = current - i;
      return r;
    }
    // Checked after the context's own routines, so an isolated context sees its own but not those
    // around it. Top-level routines remain reachable below.
    if (FContexts[static_cast<std::size_t>(i)]->isolated) break;
  }
  // The script held by the runtime state is asked before the one being compiled; the second test
  // avoids searching the same table twice.
  if (FState.script)
    if (Routine* r = FState.script->topRoutines.value(key)) {
      hops = -1;
      return r;
    }
  if (FScript && FScript != FState.script.get())
    if (Routine* r = FScript->topRoutines.value(key)) {
      hops = -1;
      return r;
    }
  return nullptr;
}

ExprPtr Compiler::CompileIdent(const SyntaxNode& node, bool assignTarget) {
  const QStringView name = node.Text();
  RoutineContext& ctx = *FContexts.back();
  // Inside with, whether a name is a member depends on the objects present at run time, so the
  // decision is deferred to WithNameExpr together with the outside meaning.
  if (!ctx.withSlots.empty()) {
    ExprPtr fallback;
    // A name that means nothing outside is no error here, since it may be a member of a
    // with-object. The fallback is then null.
    try {
      fallback = ResolveName(node, name, assignTarget);
    } catch (const ScriptError&) {}
    return std::make_unique<WithNameExpr>(Pos(node), name.toString(), ctx.withSlots,
                                          std::move(fallback));
  }
  return ResolveName(node, name, assignTarget);
}

// Tries the possible meanings in a fixed order: locals from the inside out, function result,
// globals, routines, report objects, constants, static objects, built-ins. The first match wins,
// so a script variable hides a report object or constant of the same name.
ExprPtr Compiler::ResolveName(const SyntaxNode& node, QStringView name, bool assignTarget) {
  const SourcePos pos = Pos(node);
  const QString key = Key(name);
  const int current = static_cast<int>(FContexts.size()) - 1;
  // locals and parameters, innermost routine first
  for (int i = current; i >= 0; --i) {
    const RoutineContext& ctx = *FContexts[static_cast<std::size_t>(i)];
    // Newest scope first, so an inner declaration hides an outer one.
    for (auto scope = ctx.scopes.rbegin(); scope != ctx.scopes.rend(); ++scope) {
      auto it = scope->find(key);
      if (it == scope->end()) continue;
      const auto [slot, byRef] = it.value();
      // Variables of the current frame are reached directly by slot. Those of an enclosing routine
      // need the number of frames to go outwards, and the expression also records whether the
      // variable is a reference.
      if (i == current) {
        if (byRef) return std::make_unique<RefExpr>(pos, slot);
        return std::make_unique<LocalExpr>(pos, slot);
      }
      return std::make_unique<OuterLocalExpr>(pos, current - i, slot, byRef);
    }
    // Pascal's Result, and a function's own name as the target of an assignment
    if (ctx.routine && ctx.routine->isFunction) {
      const bool isResult = FLanguage == ScriptLanguage::Pascal && Is(name, u"Result");
      // Just as a target: read in an expression, the function's name falls through to the routine
      // lookup below and means a call.
      const bool ownName = assignTarget && !IsCFamily(FLanguage) && Same(name, ctx.routine->name);
      if (isResult || ownName) return std::make_unique<ResultExpr>(pos, current - i);
    }
    // The argument of an aggregate is evaluated in its own frame, so slots of the surrounding
    // contexts would have no meaning there.
    if (ctx.isolated) break;
  }
  if (const auto it = FState.globalIndex.find(key); it != FState.globalIndex.end())
    return std::make_unique<GlobalExpr>(pos, &FState.globals[static_cast<std::size_t>(it.value())]);
  int hops = -1;
  // A bare routine name is a call without arguments.
  if (Routine* r = FindRoutine(name, hops)) {
    if (!r->params.empty() && !r->params.front().defaultValue && r->body)
      Fail(node, QStringLiteral("Not enough actual parameters"));
    return std::make_unique<CallRoutineExpr>(pos, r, hops < 0 ? -1 : hops);
  }
  if (FState.report) {
    if (Is(name, u"Report"))
      return std::make_unique<ConstExpr>(pos, PersistentObject::Wrap(FState.report));
    // The object is looked up now and stored as a constant, so the compiled code stays bound to it
    // even if a name in the report changes later. Such objects come before constants and
    // built-ins.
    if (TfrxComponent* c = FState.report->FindObject(name.toString()))
      return std::make_unique<ConstExpr>(pos, PersistentObject::Wrap(c));
  }
  if (const Value* constant = FindConstant(name, FIgnoreCase))
    return std::make_unique<ConstExpr>(pos, *constant);
  if (Same(name, u"Engine"))
    return std::make_unique<ConstExpr>(pos, StaticObject(StaticObjectKind::Engine));
  if (FLanguage == ScriptLanguage::JScript && name == u"Math")
    return std::make_unique<ConstExpr>(pos, StaticObject(StaticObjectKind::Math));
  if (Same(name, u"Exception"))
    return std::make_unique<ConstExpr>(pos, StaticObject(StaticObjectKind::ExceptionClass));
  if (Same(name, u"TStringList"))
    return std::make_unique<ConstExpr>(pos, StaticObject(StaticObjectKind::StringListClass));
  // A built-in that can do without arguments may be named without parentheses. One that needs
  // arguments is passed over here, and the name is treated as a report variable.
  if (const Builtin* b = FindBuiltin(name, FIgnoreCase); b && b->minArgs == 0 && !assignTarget)
    return std::make_unique<CallBuiltinExpr>(pos, b, name.toString());
  if (assignTarget) {
    // JScript makes a global of an undeclared name it assigns to
    if (FLanguage == ScriptLanguage::JScript) {
      const int index = FState.GlobalSlot(name, true);
      return std::make_unique<GlobalExpr>(pos, &FState.globals[static_cast<std::size_t>(index)]);
    }
    Fail(node, QStringLiteral("Undeclared identifier: '%1'").arg(name));
  }
  // An unknown name that is read is no compile error: it becomes a variable looked up in the
  // report's context at run time. An unknown name that is written was refused above, except in
  // JScript.
  return std::make_unique<ContextVariableExpr>(pos, name.toString());
}

ExprPtr Compiler::CompileBinary(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  const QStringView op = node.Text();
  const SyntaxNode& l = *node.Child(0);
  const SyntaxNode& r = *node.Child(1);
  if (op == u"and" || op == u"or" || op == u"&&" || op == u"||" || op == u"andalso" ||
      op == u"orelse") {
    // The languages differ in how and and or work, so the kind is chosen by language and not by
    // operator. Basic's andalso and orelse use the C kind, unlike its plain and and or.
    LogicKind kind = LogicKind::Pascal;
    switch (FLanguage) {
      case ScriptLanguage::Pascal: kind = LogicKind::Pascal; break;
      case ScriptLanguage::Cpp: kind = LogicKind::C; break;
      case ScriptLanguage::JScript: kind = LogicKind::JScript; break;
      case ScriptLanguage::Basic:
        kind = (op == u"andalso" || op == u"orelse") ? LogicKind::C : LogicKind::Basic;
        break;
    }
    const bool isAnd = op == u"and" || op == u"&&" || op == u"andalso";
    return Fold(
        std::make_unique<LogicExpr>(pos, kind, isAnd, Fold(CompileExpr(l)), Fold(CompileExpr(r))));
  }
  if (op == u"is" || op == u"as" || op == u"instanceof") {
    // The right side is a class name taken as text; compiling it as an expression would look it up
    // as a variable.
    if (r.Kind() != SyntaxKind::Ident) Fail(r, QStringLiteral("Class name expected"));
    // The last argument selects the cast (as) over the test (is, instanceof).
    return std::make_unique<ClassTestExpr>(pos, CompileExpr(l), r.Text().toString(), op == u"as");
  }
  if (op == u"in" && r.Kind() == SyntaxKind::ArrayLiteral) {
    auto in = std::make_unique<InSetExpr>(pos, CompileExpr(l));
    for (int i = 0; i < r.Count(); ++i) {
      const SyntaxNode& e = *r.Child(i);
      // Items are pairs of low and high, with a null high for a single value: x in [1, 3..5]
      // yields (1, null) and (3, 5). No array has to be built for the test. With something other
      // than a literal on the right, in goes through BinaryOpOf below.
      if (e.Kind() == SyntaxKind::Range)
        in->items.emplace_back(Fold(CompileExpr(*e.Child(0))), Fold(CompileExpr(*e.Child(1))));
      else
        in->items.emplace_back(Fold(CompileExpr(e)), nullptr);
    }
    return in;
  }
  const std::optional<BinaryOp> bop =
      BinaryOpOf(op, FLanguage == ScriptLanguage::Basic, IsCFamily(FLanguage));
  if (!bop) Fail(node, QStringLiteral("Operator not supported: %1").arg(op));
  return Fold(std::make_unique<BinaryExpr>(pos, *bop, Fold(CompileExpr(l)), Fold(CompileExpr(r))));
}

ExprPtr Compiler::CompileUnary(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  const QStringView op = node.Text();
  if (op == u"++" || op == u"--") {
    ExprPtr target = CompileTarget(*node.Child(0));
    LValue* lvalue = AsLValue(target.get());
    return std::make_unique<UpdateExpr>(pos, lvalue, std::move(target),
                                        op == u"++" ? BinaryOp::Add : BinaryOp::Sub, nullptr,
                                        false);
  }
  // Handled before the operand is compiled, because the operand is a class name with optional
  // arguments and not an expression.
  if (op == u"new") return CompileNew(node);
  UnaryOp u;
  if (op == u"-")
    u = UnaryOp::Negate;
  else if (op == u"+")
    u = UnaryOp::Plus;
  else if (op == u"not")
    u = UnaryOp::Not;
  else if (op == u"!")
    u = UnaryOp::LogicalNot;
  else if (op == u"~")
    u = UnaryOp::BitNot;
  else if (op == u"typeof")
    u = UnaryOp::TypeOf;
  else
    Fail(node, QStringLiteral("Operator not supported: %1").arg(op));
  return Fold(std::make_unique<UnaryExpr>(pos, u, Fold(CompileExpr(*node.Child(0)))));
}

ExprPtr Compiler::CompileNew(const SyntaxNode& node) {
  const SyntaxNode& operand = *node.Child(0);
  // Both new Array(3) and new Array are accepted; in the first the class name is child 0 of the
  // call.
  const SyntaxNode* callee = operand.Kind() == SyntaxKind::Call ? operand.Child(0) : &operand;
  if (callee->Kind() != SyntaxKind::Ident) Fail(node, QStringLiteral("Class name expected"));
  const QStringView name = callee->Text();
  QString builtinName;
  // The known classes are mapped to internal helper functions. Array, Object and Error must be
  // spelled exactly, TStringList and Exception match in any case.
  if (name == u"Array")
    builtinName = QStringLiteral("__NewArray");
  else if (Is(name, u"TStringList"))
    builtinName = QStringLiteral("__NewStringList");
  else if (name == u"Error" || Is(name, u"Exception"))
    builtinName = QStringLiteral("__NewError");
  else if (name == u"Object")
    builtinName = QStringLiteral("__NewArray");
  else
    Fail(node, QStringLiteral("Class not found: %1").arg(name));
  // The helper names are entries of the built-in table, so the lookup finds them; a renamed helper
  // there must be renamed here too. The name written in the script is passed along with the call.
  auto call =
      std::make_unique<CallBuiltinExpr>(Pos(node), FindBuiltin(builtinName, true), name.toString());
  if (operand.Kind() == SyntaxKind::Call) CompileArguments(operand, call->args, nullptr, 0);
  return call;
}

bool Compiler::IsClassName(QStringView name) const {
  // These base names are accepted in any case; the registered classes below follow the language's
  // case rule.
  if (Is(name, u"TObject") || Is(name, u"TPersistent") || Is(name, u"TStrings") ||
      Is(name, u"TStringList"))
    return true;
  for (const TfrxClassInfo* info : TfrxClassRegistry::Instance().Classes())
    if (Same(info->ClassName(), name)) return true;
  return false;
}

// Holds for an identifier that names an object of the report, whatever class the object has.
// Without a report nothing qualifies.
bool Compiler::IsBandName(const SyntaxNode& node) const {
  return node.Kind() == SyntaxKind::Ident && FState.report &&
         FState.report->FindObject(node.Text().toString());
}

ExprPtr Compiler::CompileAggregate(const SyntaxNode& node, const QString& function) {
  const int args = node.Count() - 1;
  auto site = std::make_unique<AggregateSite>();
  auto result = std::make_unique<AggregateExpr>(Pos(node), nullptr);
  if (args > 3) Fail(node, QStringLiteral("Too many actual parameters"));
  // Index of the first argument that is a value, or 0 if there is none: in COUNT(Band1) the
  // argument is the band itself and there is nothing to evaluate per row.
  int first = 1;
  if (function == u"COUNT" && args >= 1 && node.Child(1)->Kind() == SyntaxKind::Ident &&
      IsBandName(*node.Child(1)))
    first = 0;
  if (first == 1 && args >= 1) {
    // the argument is evaluated by the engine, on each row, in a frame of its own
    auto context = std::make_unique<RoutineContext>();
    context->scopes.emplace_back();
    context->isolated = true;
    FContexts.push_back(std::move(context));
    // Compiled with the isolated context on top, so locals of the calling routine are not found
    // here, while globals and report names are.
    result->argument = Fold(CompileExpr(*node.Child(1)));
    result->argumentSlots = FContexts.back()->nextSlot;
    FContexts.pop_back();
  }
  // For SUM(x, Band1, 1) the band is child 2 and the flags child 3; for COUNT(Band1, 1) they are
  // children 1 and 2.
  const int bandIndex = first == 1 ? 2 : 1;
  if (args >= bandIndex) {
    const SyntaxNode& band = *node.Child(bandIndex);
    if (band.Kind() == SyntaxKind::Ident)
      site->FBandName = band.Text().toString();
    else if (band.Kind() == SyntaxKind::String)
      site->FBandName = band.StringValue().toString();
    else
      Fail(band, QStringLiteral("Band name expected"));
  }
  if (args >= bandIndex + 1) {
    ExprPtr flags = Fold(CompileExpr(*node.Child(bandIndex + 1)));
    // The flags are stored in the site during compilation, so they cannot depend on a value known
    // at run time.
    if (!flags->Constant())
      Fail(*node.Child(bandIndex + 1), QStringLiteral("Constant expression expected"));
    try {
      site->FFlags = static_cast<int>(flags->Constant()->ToInt64());
    } catch (const Exception& e) {
      Fail(*node.Child(bandIndex + 1), e.Message());
    }
  }
  // Catches COUNT(Band1, 1, 2): three arguments pass the first test, but without a value argument
  // just two have a meaning.
  if (args > bandIndex + 1) Fail(node, QStringLiteral("Too many actual parameters"));
  site->FFunction = function;
  // Taken from a running counter in the shared state, so sites of different compilations on that
  // state get different numbers.
  site->FId = FState.nextSiteId++;
  site->FRuntime = &FState.owner;
  // A pointer back to the expression that will own the site. It stays valid when the result is
  // moved, because the object itself does not change its place.
  site->FArgument = result->argument ? result.get() : nullptr;
  if (result->argument) site->FArgumentText = DumpSyntaxTree(*node.Child(1));
  result->site = std::move(site);
  return result;
}

// Compiles the arguments of a call, whose children start at 1 because child 0 is the callee. Which
// ones are by reference comes from params for script routines and from varMask for built-ins; with
// params given the mask is ignored.
void Compiler::CompileArguments(const SyntaxNode& call, std::vector<Argument>& args,
                                const std::vector<ParamInfo>* params, std::uint32_t varMask) {
  for (int i = 1; i < call.Count(); ++i) {
    const std::size_t index = static_cast<std::size_t>(i - 1);
    const bool byRef = params ? (index < params->size() && (*params)[index].byRef)
                              : ((varMask >> index) & 1u) != 0;
    Argument a;
    if (byRef) {
      // An argument for a reference parameter must be assignable, so passing 5 where Inc expects a
      // variable fails here. lvalue points into expr, which owns it.
      a.expr = CompileTarget(*call.Child(i));
      a.lvalue = AsLValue(a.expr.get());
    } else {
      a.expr = Fold(CompileExpr(*call.Child(i)));
    }
    args.push_back(std::move(a));
  }
}

ExprPtr Compiler::CompileCall(const SyntaxNode& node) {
  const SourcePos pos = Pos(node);
  const SyntaxNode& callee = *node.Child(0);
  const int argCount = node.Count() - 1;
  // The type of the object is not known here, so method arguments are compiled by value and their
  // number is not checked.
  if (callee.Kind() == SyntaxKind::Member) {
    auto call = std::make_unique<MethodCallExpr>(pos, CompileExpr(*callee.Child(0)),
                                                 callee.Text().toString());
    for (int i = 1; i < node.Count(); ++i) call->args.push_back(Fold(CompileExpr(*node.Child(i))));
    return call;
  }
  if (callee.Kind() != SyntaxKind::Ident)
    Fail(callee, QStringLiteral("Only routines and methods can be called"));
  const QStringView name = callee.Text();
  // aggregates: SUM(expr[, band[, flags]]) and the like; Min and Max with two values are the
  // library's functions
  static const char16_t* const aggregates[] = {u"SUM", u"AVG", u"MIN", u"MAX", u"COUNT"};
  for (const char16_t* a : aggregates) {
    // In the case-sensitive languages the aggregates are recognised in capitals alone; Sum or sum
    // goes on to the ordinary lookup.
    if (!Is(name, a) || (!FIgnoreCase && name != QStringView(a))) continue;
    // MIN(a, b) with two values is left to the library, while MIN(a, Band1) is an aggregate
    // because its second argument names a report object. The count is tested first, as child 2 may
    // not exist.
    const bool valueMinMax =
        (Is(name, u"MIN") || Is(name, u"MAX")) && argCount >= 2 && !IsBandName(*node.Child(2));
    if (!valueMinMax) {
      int hops;
      // A routine of the script with the same name takes precedence over the aggregate.
      if (!FindRoutine(name, hops)) return CompileAggregate(node, QString::fromUtf16(a));
    }
  }
  RoutineContext& ctx = *FContexts.back();
  if (!ctx.withSlots.empty()) {
    // inside "with" the name may be a method of a with-object; what it means outside is the
    // fallback, when it means anything there with these arguments
    ExprPtr fallback;
    try {
      // Wrong argument counts and unknown names outside raise a ScriptError, which leaves the
      // fallback null, so the call may still turn out to be a method of a with-object.
      fallback = CompileDirectCall(node, pos);
    } catch (const ScriptError&) {}
    auto call = std::make_unique<WithCallExpr>(Pos(callee), name.toString(), ctx.withSlots,
                                               std::move(fallback));
    // Compiled separately from the fallback's arguments, which have a tree of their own, because
    // there some may have to be passed by reference.
    for (int i = 1; i < node.Count(); ++i) call->args.push_back(Fold(CompileExpr(*node.Child(i))));
    return call;
  }
  return CompileDirectCall(node, pos);
}

ExprPtr Compiler::CompileDirectCall(const SyntaxNode& node, SourcePos) {
  const SyntaxNode& callee = *node.Child(0);
  const QStringView name = callee.Text();
  const int argCount = node.Count() - 1;
  // errors of a call are reported where the called name stands
  const SourcePos pos = Pos(callee);
  int hops = -1;
  // Script routines are looked up before built-ins, so a script may define its own version of a
  // library function.
  Routine* routine = FindRoutine(name, hops);
  ExprPtr direct;
  if (routine) {
    if (static_cast<std::size_t>(argCount) > routine->params.size())
      Fail(node, QStringLiteral("Too many actual parameters"));
    for (std::size_t i = static_cast<std::size_t>(argCount); i < routine->params.size(); ++i)
      if (!routine->params[i].defaultValue && routine->body)
        Fail(node, QStringLiteral("Not enough actual parameters"));
    // hops is -1 for a top-level routine; otherwise it tells how many frames out the routine was
    // declared, which nested routines need to reach outer variables.
    auto call = std::make_unique<CallRoutineExpr>(pos, routine, hops < 0 ? -1 : hops);
    CompileArguments(node, call->args, &routine->params, 0);
    direct = std::move(call);
  } else if (const Builtin* b = FindBuiltin(name, FIgnoreCase)) {
    if (argCount < b->minArgs) Fail(node, QStringLiteral("Not enough actual parameters"));
    // A negative maximum means no upper limit, as for __NewArray.
    if (b->maxArgs >= 0 && argCount > b->maxArgs)
      Fail(node, QStringLiteral("Too many actual parameters"));
    auto call = std::make_unique<CallBuiltinExpr>(pos, b, name.toString());
    CompileArguments(node, call->args, nullptr, b->varArgs);
    direct = std::move(call);
  }
  // Tried after routines and built-ins, so a function hides a class of the same name. A cast takes
  // exactly one argument; with another count the name is reported as undeclared.
  if (!direct && argCount == 1 && IsClassName(name)) {
    // a type cast: TfrxMemoView(Sender)
    return std::make_unique<ClassTestExpr>(pos, CompileExpr(*node.Child(1)), name.toString(), true);
  }
  if (!direct) Fail(callee, QStringLiteral("Undeclared identifier: '%1'").arg(name));
  return direct;
}

}  // namespace zarvel::script
