/*
 * Runs scripts and single expressions: text is parsed, compiled to nodes and evaluated on a Frame
 * whose locals come from the shared ValueStack. Compiling and running happen inside Enter, which
 * resets the step count on the outermost entry and turns the exceptions it catches into
 * ScriptError. Entries may nest, since a report context can evaluate expressions while a script
 * runs; they then share the step count, globals and stack through RuntimeState.
 */
#include "kit/script/runtime/runtime.h"

#include "kit/script/runtime/compiler.h"
#include "kit/script/runtime/interpreter.h"
#include "kit/script/runtime/nodes.h"
#include "kit/script/runtime/objects.h"

#include "fr3/classes/report.h"

namespace zarvel::script {

// --- errors

ScriptError::ScriptError(ScriptLanguage language, int line, int column, const QString& text)
    : Exception(QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(text)),
      FLanguage(language),
      FLine(line),
      FColumn(column),
      FText(text) {}

// --- the state

RuntimeState::RuntimeState(Runtime& o, ScriptLanguage l)
    : owner(o),
      language(l),
      ignoreCase(l == ScriptLanguage::Pascal || l == ScriptLanguage::Basic) {}

// Returns the name's index in globals, or -1 when it is unknown and create is false.
int RuntimeState::GlobalSlot(QStringView name, bool create) {
  const QString key = NameKey::Of(name, ignoreCase);
  const auto it = globalIndex.find(key);
  if (it != globalIndex.end()) return it.value();
  if (!create) return -1;
  globals.emplace_back();
  const int index = static_cast<int>(globals.size()) - 1;
  globalIndex.insert(key, index);
  return index;
}

ScriptError RuntimeState::ErrorAt(SourcePos pos, const QString& message) const {
  return ScriptError(language, pos.line, pos.column, message);
}

void RuntimeState::Fail(SourcePos pos, const QString& message) const {
  throw ErrorAt(pos, message);
}

void RuntimeState::Cancelled(const Node& at, bool budget) {
  throw ScriptCancelled(language, at.pos.line, at.pos.column,
                        budget ? QStringLiteral("The script ran out of its step budget")
                               : QStringLiteral("The script was stopped"));
}

void RuntimeState::CheckLength(const Node& at, std::int64_t length, bool text) const {
  // A length equal to the limit still passes.
  if (length > (text ? options.maxTextLength : options.maxArrayLength))
    Fail(
        at,
        text
            ? QStringLiteral("Out of memory: a text of %1 characters is past the limit").arg(length)
            : QStringLiteral("Out of memory: an array of %1 elements is past the limit")
                  .arg(length));
}

// --- the stack of locals

Value* ValueStack::Push(int count) {
  // A call without locals gets a shared dummy address and leaves the stack alone; Pop(0) matches
  // it by doing nothing.
  if (count == 0) {
    static Value none;
    return &none;
  }
  if (FCurrent >= 0) {
    Segment& s = FSegments[static_cast<std::size_t>(FCurrent)];
    // A block is not split across segments, and a segment in use is not resized, so pointers to
    // locals stay valid while deeper calls push.
    if (s.size - s.used >= count) {
      Value* base = s.values.get() + s.used;
      s.used += count;
      return base;
    }
  }
  // the next segment (reused when it was made before and is big enough)
  ++FCurrent;
  // A segment past the current one holds no live values, so one that is too small may be replaced.
  // With 4000 of 4096 slots used, a push of 200 lands here and leaves 96 slots idle.
  if (static_cast<std::size_t>(FCurrent) == FSegments.size() ||
      FSegments[static_cast<std::size_t>(FCurrent)].size < count) {
    Segment s;
    s.size = std::max(count, 4096);
    s.values = std::make_unique<Value[]>(static_cast<std::size_t>(s.size));
    if (static_cast<std::size_t>(FCurrent) == FSegments.size())
      FSegments.push_back(std::move(s));
    else
      FSegments[static_cast<std::size_t>(FCurrent)] = std::move(s);
  }
  Segment& s = FSegments[static_cast<std::size_t>(FCurrent)];
  s.used = count;
  return s.values.get();
}

// Blocks must be popped in reverse order with the count they were pushed with, since only the
// current segment's top is known.
void ValueStack::Pop(int count) {
  if (count == 0) return;
  Segment& s = FSegments[static_cast<std::size_t>(FCurrent)];
  // Push does not clear the slots it hands out, so they are emptied here; otherwise the next call
  // would start with old values.
  for (int i = s.used - count; i < s.used; ++i) s.values[static_cast<std::size_t>(i)] = Value();
  s.used -= count;
  if (s.used == 0 && FCurrent > 0) --FCurrent;
}

// --- aggregate sites

Value AggregateSite::EvaluateArgument() const {
  if (!FArgument) return {};
  const auto* node = static_cast<const AggregateExpr*>(FArgument);
  RuntimeState& state = FRuntime->State();
  // The argument gets its own block of locals, because the call may come from the context while
  // another frame is in use.
  Value* locals = state.stack.Push(node->argumentSlots);
  struct Pop {
    RuntimeState& state;
    int count;
    ~Pop() { state.stack.Pop(count); }
  } pop{state, node->argumentSlots};
  Frame frame{&state, locals, nullptr, nullptr, {}};
  return node->argument->Eval(frame);
}

// --- the runtime

namespace {

// Runs `body` as an entry into the runtime: marks the stack base for the overflow check and turns
// what escapes the script into ScriptError.
template <class F>
auto Enter(RuntimeState& state, F&& body) -> decltype(body()) {
  // The address of this local marks where the native stack begins for the run. A nested entry
  // keeps the outer mark and step count, so an expression evaluated from within a script does not
  // start a fresh budget.
  char base;
  const bool outermost = state.stackBase == nullptr;
  if (outermost) {
    state.stackBase = &base;
    state.steps = 0;
  }
  struct Reset {
    RuntimeState& state;
    bool outermost;
    int depth;
    // Runs on a throw too: depth returns to its value at entry even when nested calls were
    // abandoned midway.
    ~Reset() {
      if (outermost) state.stackBase = nullptr;
      state.depth = depth;
    }
  } reset{state, outermost, state.depth};
  try {
    return body();
  } catch (const ScriptError&) {
    // ScriptError is an Exception itself, so it must be caught first or it would be wrapped again
    // and lose its position.
    throw;
  } catch (const ScriptRaise& raise) {
    throw state.ErrorAt(raise.pos, RaisedMessage(raise.value));
  } catch (const Exception& e) {
    throw state.ErrorAt({}, e.Message());
  } catch (const std::bad_alloc&) {
    throw state.ErrorAt({}, QStringLiteral("Out of memory"));
  }
}

// Where the expression starts in its wrapped text, to shift positions back.
struct Wrapping {
  int line = 1;    // the line the expression starts on
  int column = 1;  // its column there
};

Wrapping WrappingPlace(ScriptLanguage language) {
  const ExpressionWrapping w = WrappingOf(language);
  Wrapping place;
  int column = 1;
  for (char16_t c : w.prefix) {
    if (c == u'\n') {
      ++place.line;
      column = 1;
    } else if (c != u'\r') {
      ++column;
    }
  }
  place.column = column;
  return place;
}

// The returned expression of a parsed wrapped expression, or null when the text was not one
// expression (it ended the function early, say).
const SyntaxNode* ReturnedExpression(const SyntaxNode* program) {
  if (!program || program->Count() < 1) return nullptr;
  const SyntaxNode& function = *program->Child(0);
  if (function.Kind() != SyntaxKind::Function) return nullptr;
  const SyntaxNode* body = function.FindChild(SyntaxKind::Block);
  // Exactly one statement is allowed, so text that closes the expression and adds another
  // statement is refused.
  if (!body || body->Count() != 1) return nullptr;
  const SyntaxNode& statement = *body->Child(0);
  if (statement.Kind() == SyntaxKind::Assign && statement.Count() == 2) return statement.Child(1);
  if (statement.Kind() == SyntaxKind::Return && statement.Count() == 1) return statement.Child(0);
  return nullptr;
}

bool IsSystemVariableWithHash(QStringView text) {
  static const char16_t* const names[] = {u"Page#", u"TotalPages#", u"Line#", u"CopyName#"};
  for (const char16_t* n : names)
    if (text.compare(QStringView(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

Runtime::Runtime(ScriptLanguage language)
    : FLanguage(language), FState(std::make_unique<RuntimeState>(*this, language)) {}

Runtime::~Runtime() = default;

const RuntimeOptions& Runtime::Options() const { return FState->options; }
void Runtime::SetOptions(const RuntimeOptions& options) { FState->options = options; }
void Runtime::SetConvertNulls(bool value) { FState->options.convertNulls = value; }
void Runtime::SetIgnoreDivByZero(bool value) { FState->options.ignoreDivByZero = value; }
// Only the pointer is kept, here and for the report and context below, so the caller must keep the
// object alive while it is in use.
void Runtime::SetCancelFlag(const std::atomic<bool>* flag) { FState->cancel = flag; }
void Runtime::BindReport(TfrxReport* report) { FState->report = report; }
void Runtime::SetContext(ReportContext* context) { FState->context = context; }
ReportContext* Runtime::Context() const { return FState->context; }

void Runtime::Load(const QString& script) {
  ParseOptions options;
  options.extendedCharset = true;
  ParseResult parsed = ParseScript(FLanguage, script, options);
  if (!parsed) throw FState->ErrorAt(parsed.Error().pos, parsed.Error().message);
  auto loaded = std::make_unique<LoadedScript>();
  loaded->tree = parsed.TakeTree();
  Compiler compiler(*FState, FLanguage, [](SourcePos p) { return p; });
  Enter(*FState, [&] { compiler.CompileProgram(*loaded->tree->Root(), *loaded); });
  // The new script is stored only after compiling succeeds; if parsing or compiling throws, the
  // previous one stays loaded.
  FState->script = std::move(loaded);
}

void Runtime::RunMain() {
  LoadedScript* script = FState->script.get();
  // Without a script or a main block this does nothing.
  if (!script || !script->main) return;
  Enter(*FState, [&] {
    Value* locals = FState->stack.Push(script->mainSlots);
    struct Pop {
      RuntimeState& state;
      int count;
      ~Pop() { state.stack.Pop(count); }
    } pop{*FState, script->mainSlots};
    Frame frame{FState.get(), locals, nullptr, nullptr, {}};
    script->main->Exec(frame);
  });
}

bool Runtime::HasRoutine(QStringView name) const {
  return FState->script &&
         FState->script->topRoutines.contains(NameKey::Of(name, FState->ignoreCase));
}

Value Runtime::Call(QStringView name, std::span<const Value> args) {
  // by-value copies; var parameters get a temporary each
  std::vector<Value> copies(args.begin(), args.end());
  // Whatever the routine writes to var parameters goes into the copies and is lost.
  return CallWithVars(name, copies);
}

Value Runtime::CallWithVars(QStringView name, std::span<Value> args) {
  Routine* routine = FState->script
                         ? FState->script->topRoutines.value(NameKey::Of(name, FState->ignoreCase))
                         : nullptr;
  if (!routine) throw FState->ErrorAt({}, QStringLiteral("Undeclared identifier: '%1'").arg(name));
  // Only a surplus is refused here; fewer arguments go on to the call itself.
  if (args.size() > routine->params.size())
    throw FState->ErrorAt(routine->pos,
                          QStringLiteral("Too many actual parameters for '%1'").arg(name));
  return Enter(*FState, [&] {
    // the arguments as variables of a call node made for this call
    CallRoutineExpr call(routine->pos, routine, -1);
    for (Value& value : args) {
      Argument argument;
      // Each argument is a node pointing at the caller's element, so an assignment to a var
      // parameter reaches args. The lvalue pointer is taken before ownership moves to expr.
      auto global = std::make_unique<GlobalExpr>(routine->pos, &value);
      argument.lvalue = global.get();
      argument.expr = std::move(global);
      call.args.push_back(std::move(argument));
    }
    Frame frame{FState.get(), nullptr, nullptr, nullptr, {}};
    return call.Eval(frame);
  });
}

std::shared_ptr<const CompiledExpression> Runtime::Compile(QStringView expression) {
  return Compile(expression, FLanguage);
}

std::shared_ptr<const CompiledExpression> Runtime::Compile(QStringView expression,
                                                           ScriptLanguage language) {
  auto unit = std::make_shared<CompiledUnit>();
  unit->text = expression.toString();
  const QStringView trimmed = expression.trimmed();
  if (IsSystemVariableWithHash(trimmed)) {
    // Page# and the like are no identifiers of any language; they are variables of the report
    unit->root = std::make_unique<ContextVariableExpr>(SourcePos{1, 1}, trimmed.toString());
    return unit;
  }
  ParseOptions options;
  options.extendedCharset = true;
  ParseResult parsed = ParseWrappedExpression(language, expression, options);
  const Wrapping place = WrappingPlace(language);
  auto map = [place](SourcePos p) {
    if (p.line == place.line) return SourcePos{1, std::max(1, p.column - place.column + 1)};
    if (p.line > place.line) return SourcePos{p.line - place.line + 1, p.column};
    return SourcePos{1, 1};
  };
  if (!parsed) throw FState->ErrorAt(map(parsed.Error().pos), parsed.Error().message);
  const SyntaxNode* returned = ReturnedExpression(parsed.Tree());
  if (!returned) throw FState->ErrorAt({1, 1}, QStringLiteral("Expression expected"));
  Compiler compiler(*FState, language, map);
  Enter(*FState, [&] { unit->root = compiler.CompileStandalone(*returned, unit->slotCount); });
  // The unit takes over the tree, so it lives as long as the compiled root.
  unit->tree = parsed.TakeTree();
  return unit;
}

Value Runtime::Evaluate(const CompiledExpression& expression) {
  // Compile hands out CompiledUnit objects only, which is what permits the unchecked cast.
  const auto& unit = static_cast<const CompiledUnit&>(expression);
  return Enter(*FState, [&] {
    Value* locals = FState->stack.Push(unit.slotCount);
    struct Pop {
      RuntimeState& state;
      int count;
      ~Pop() { state.stack.Pop(count); }
    } pop{*FState, unit.slotCount};
    Frame frame{FState.get(), locals, nullptr, nullptr, {}};
    return unit.root->Eval(frame);
  });
}

// Parses and compiles on each call; code evaluating the same text for many rows should keep the
// result of Compile.
Value Runtime::Evaluate(QStringView expression) { return Evaluate(*Compile(expression)); }

void Runtime::SetGlobal(QStringView name, const Value& value) {
  FState->globals[static_cast<std::size_t>(FState->GlobalSlot(name, true))] = value;
}

Value Runtime::Global(QStringView name) const {
  const int index = FState->GlobalSlot(name, false);
  // An unknown name reads as Empty and is not created.
  return index < 0 ? Value() : FState->globals[static_cast<std::size_t>(index)];
}

Value Runtime::ObjectValue(TfrxPersistent* object) { return PersistentObject::Wrap(object); }

TfrxPersistent* Runtime::PersistentOf(const Value& value) {
  if (!value.IsObject()) return nullptr;
  // A script object of another class gives null, just like a value that is no object.
  const auto* p = dynamic_cast<const PersistentObject*>(value.RawObject());
  return p ? p->Target() : nullptr;
}

}  // namespace zarvel::script
