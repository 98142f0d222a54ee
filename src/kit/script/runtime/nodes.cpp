/*
 * Runs the nodes of a script's syntax tree: expressions evaluate to a Value, and statements return
 * a Flow that tells the enclosing node whether to go on, leave a loop or leave the routine.
 * Control passes from parent to child with a Frame, which holds the locals, by-reference slots,
 * outer frame and result of one call. The frames share a RuntimeState with the value stack, call
 * depth, options and report context. Member and index access goes through free functions used by
 * several nodes. Failures travel as C++ exceptions, and RethrowAt gives library errors the
 * position of the node where they arose.
 */
#include "kit/script/runtime/nodes.h"

#include "kit/script/runtime/objects.h"

#include <cmath>

namespace zarvel::script {

// Must be called from inside a catch block, because a bare throw with no active exception ends the
// program. ScriptError and ScriptRaise pass unchanged, so the position set by the innermost node
// survives while outer nodes also call this. Exception and bad_alloc are turned into an error at
// this node, and other types travel on as they are. Each path throws, which is why callers have no
// return after it.
void RethrowAt(RuntimeState& state, const Node& at) {
  try {
    throw;
  } catch (const ScriptError&) {
    throw;
  } catch (const ScriptRaise&) {
    throw;
  } catch (const Exception& e) {
    throw state.ErrorAt(at.pos, e.Message());
  } catch (const std::bad_alloc&) {
    throw state.ErrorAt(at.pos, QStringLiteral("Out of memory"));
  }
}

// Gives the value of a condition. Booleans take the short path, Null counts as false, and the rest
// goes through ToBool, whose failure is reported at the condition. The expression itself is
// evaluated outside the try block, so its errors leave untouched.
bool Truth(Frame& f, Expr& expr) {
  Value v = expr.Eval(f);
  if (v.Type() == ValueType::Boolean) return v.RawBool();
  try {
    return v.IsNull() ? false : v.ToBool();
  } catch (...) {
    RethrowAt(*f.state, expr);
  }
}

namespace {

[[noreturn]] void NoMember(RuntimeState& state, const Node& at, const Value& object,
                           const QString& name) {
  // A nullish object gets its own message, so a script author can tell a missing object from a
  // misspelt member name.
  if (object.IsNullish())
    state.Fail(at, QStringLiteral("Object reference is nil (reading '%1')").arg(name));
  state.Fail(at, QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

Object* ObjectOrFail(RuntimeState& state, const Node& at, const Value& object,
                     const QString& name) {
  // The pointer is borrowed from the value, so callers may use it only while that value still
  // holds the object.
  if (object.IsObject()) return object.RawObject();
  NoMember(state, at, object, name);
}

}  // namespace

Value GetMemberOf(RuntimeState& state, const Node& at, const Value& object, const QString& name) {
  if (object.IsArray() || object.IsText()) {
    // length of arrays and texts (JScript), Count/Length of arrays
    if (name == u"length" || name.compare(u"Length", Qt::CaseInsensitive) == 0 ||
        (object.IsArray() && name.compare(u"Count", Qt::CaseInsensitive) == 0))
      return Value(static_cast<std::int64_t>(object.IsArray() ? object.RawArray()->items.size()
                                                              : object.RawText().size()));
    NoMember(state, at, object, name);
  }
  Object* o = ObjectOrFail(state, at, object, name);
  CallContext context{state, at.pos};
  Value out;
  try {
    // A false result means the object has no such member and leads to NoMember below, while an
    // exception means that the member exists but reading it failed. The two end in different
    // messages.
    if (o->GetMember(context, name, out)) return out;
  } catch (...) {
    RethrowAt(state, at);
  }
  NoMember(state, at, object, name);
}

void SetMemberOf(RuntimeState& state, const Node& at, const Value& object, const QString& name,
                 const Value& value) {
  Object* o = ObjectOrFail(state, at, object, name);
  CallContext context{state, at.pos};
  try {
    if (o->SetMember(context, name, value)) return;
  } catch (...) {
    RethrowAt(state, at);
  }
  NoMember(state, at, object, name);
}

Value CallMethodOf(RuntimeState& state, const Node& at, const Value& object, const QString& name,
                   std::span<Value> args) {
  Object* o = ObjectOrFail(state, at, object, name);
  CallContext context{state, at.pos};
  Value out;
  try {
    // The method is tried first, so it wins over a property of the same name.
    if (o->CallMethod(context, name, args, out)) return out;
    // A property read with arguments is an indexed property: Lines.Strings[0] written Strings(0)
    if (o->GetMember(context, name, out)) {
      // Empty parentheses after a property name just read the property.
      if (args.empty()) return out;
      return IndexOf(state, at, out, args);
    }
  } catch (...) {
    RethrowAt(state, at);
  }
  NoMember(state, at, object, name);
}

namespace {

std::int64_t ElementIndex(RuntimeState& state, const Node& at, const ArrayData& array,
                          const Value& index) {
  std::int64_t i;
  try {
    i = index.ToInt64();
  } catch (...) {
    RethrowAt(state, at);
  }
  // The script's index counts from the array's own lower bound: with low = 1 and three items, 1
  // gives position 0, 3 gives 2, and 4 gives 3, which fails. The message shows the index as the
  // script wrote it.
  const std::int64_t position = i - array.low;
  if (position < 0 || position >= static_cast<std::int64_t>(array.items.size()))
    state.Fail(at, QStringLiteral("Index out of bounds: %1").arg(i));
  return position;
}

}  // namespace

Value IndexOf(RuntimeState& state, const Node& at, const Value& object,
              std::span<const Value> index) {
  if (object.IsArray()) {
    // Several indices walk through nested arrays, so a[1, 2] reads a[1] and then element 2 of
    // that. With no index at all the array itself comes back.
    Value current = object;
    for (const Value& i : index) {
      if (!current.IsArray()) state.Fail(at, QStringLiteral("Array expected"));
      ArrayData& data = *current.RawArray();
      // The element is first copied to a value of its own. Assigning it straight to current could
      // release the array while its element is still being read.
      Value next = data.items[static_cast<std::size_t>(ElementIndex(state, at, data, i))];
      current = std::move(next);
    }
    return current;
  }
  if (object.IsText()) {
    // s[i]: the i-th character, 1-based in PascalScript and BasicScript, 0-based otherwise
    if (index.size() != 1) state.Fail(at, QStringLiteral("Index out of bounds"));
    std::int64_t i;
    try {
      i = index[0].ToInt64();
    } catch (...) {
      RethrowAt(state, at);
    }
    const bool oneBased =
        state.language == ScriptLanguage::Pascal || state.language == ScriptLanguage::Basic;
    // For 'abc', index 1 gives position 0 and 'a' in Pascal, but position 1 and 'b' in JScript.
    // Index 0 in Pascal becomes -1 and fails. Positions count UTF-16 units, so a character outside
    // the basic plane takes two.
    const std::int64_t position = oneBased ? i - 1 : i;
    if (position < 0 || position >= object.RawText().size())
      state.Fail(at, QStringLiteral("Index out of bounds: %1").arg(i));
    return Value(QString(object.RawText().at(position)));
  }
  Object* o = ObjectOrFail(state, at, object, QStringLiteral("[]"));
  CallContext context{state, at.pos};
  Value out;
  try {
    if (o->GetIndex(context, index, out)) return out;
  } catch (...) {
    RethrowAt(state, at);
  }
  state.Fail(
      at, QStringLiteral("Object of class %1 has no default indexed property").arg(o->ClassName()));
}

void SetIndexOf(RuntimeState& state, const Node& at, const Value& object,
                std::span<const Value> index, const Value& value) {
  if (object.IsArray()) {
    Value current = object;
    // Walks down to the innermost array and leaves the last index for the write. Writing k + 1 <
    // size avoids an unsigned wrap for an empty list, but back() below still needs at least one
    // index. The final write reaches the script's array only because copies of an array value
    // share the same ArrayData.
    for (std::size_t k = 0; k + 1 < index.size(); ++k) {
      if (!current.IsArray()) state.Fail(at, QStringLiteral("Array expected"));
      ArrayData& data = *current.RawArray();
      Value next = data.items[static_cast<std::size_t>(ElementIndex(state, at, data, index[k]))];
      current = std::move(next);
    }
    if (!current.IsArray()) state.Fail(at, QStringLiteral("Array expected"));
    ArrayData& data = *current.RawArray();
    const Value& last = index.back();
    // JScript arrays grow when an element past the end is set
    if (state.language == ScriptLanguage::JScript && last.IsInteger() && last.RawInt() >= 0 &&
        last.RawInt() >= static_cast<std::int64_t>(data.items.size())) {
      // The new size is checked before memory is claimed, so a huge index fails first. Setting
      // element 4 of a two-item array makes the size 5, with items 2 and 3 left as default values.
      state.CheckLength(at, last.RawInt() + 1, false);
      data.items.resize(static_cast<std::size_t>(last.RawInt() + 1));
    }
    data.items[static_cast<std::size_t>(ElementIndex(state, at, data, last))] = value;
    return;
  }
  if (object.IsText()) state.Fail(at, QStringLiteral("Texts cannot be changed by index"));
  Object* o = ObjectOrFail(state, at, object, QStringLiteral("[]"));
  CallContext context{state, at.pos};
  try {
    if (o->SetIndex(context, index, value)) return;
  } catch (...) {
    RethrowAt(state, at);
  }
  state.Fail(
      at, QStringLiteral("Object of class %1 has no default indexed property").arg(o->ClassName()));
}

Value ContextVariableExpr::Eval(Frame& f) {
  RuntimeState& state = *f.state;
  if (state.context) {
    std::optional<Value> v;
    try {
      v = state.context->Variable(name);
    } catch (...) {
      RethrowAt(state, *this);
    }
    // No value means that the context does not know the name, and that ends in the error below. A
    // known variable that is Null is a valid result, turned into an empty value if convertNulls is
    // set.
    if (v) {
      if (v->IsNull() && state.options.convertNulls) return {};
      return std::move(*v);
    }
  }
  state.Fail(*this, QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

Value FieldExpr::Eval(Frame& f) {
  RuntimeState& state = *f.state;
  ReportContext* context = state.context;
  if (!context)
    state.Fail(*this, QStringLiteral("Unknown data set field: %1.\"%2\"").arg(dataSet, field));
  try {
    // The lookup by name is done once per context, and later evaluations go straight to fieldId.
    // resolvedFor is set last, so a failed lookup leaves the cache unmarked and is tried again
    // next time.
    if (resolvedFor != context) {
      const std::optional<int> id = context->FindField(dataSet, field);
      if (!id)
        state.Fail(*this, QStringLiteral("Unknown data set field: %1.\"%2\"").arg(dataSet, field));
      fieldId = *id;
      resolvedFor = context;
    }
    Value v = context->FieldValue(fieldId);
    if (v.IsNull() && state.options.convertNulls) return {};
    return v;
  } catch (...) {
    RethrowAt(state, *this);
  }
}

Value BinaryExpr::Slow(Frame& f, const Value& a, const Value& b) {
  try {
    Value r = ApplyBinary(op, a, b, {f.state->options.ignoreDivByZero});
    // Only results longer than 4096 units pay for the length check.
    if (r.IsText() && r.RawText().size() > 4096)
      f.state->CheckLength(*this, r.RawText().size(), true);
    return r;
  } catch (...) {
    RethrowAt(*f.state, *this);
  }
}

void LocalUpdateStmt::Slow(Frame& f, Value& target, const Value& operand) {
  try {
    Value r = ApplyBinary(op, target, operand, {f.state->options.ignoreDivByZero});
    if (r.IsText() && r.RawText().size() > 4096)
      f.state->CheckLength(*this, r.RawText().size(), true);
    // The target is replaced only after the operation and the length check have succeeded, so a
    // failed update leaves the old value in place.
    target = std::move(r);
  } catch (...) {
    RethrowAt(*f.state, *this);
  }
}

Value LogicExpr::Eval(Frame& f) {
  Value a = left->Eval(f);
  try {
    switch (kind) {
      case LogicKind::JScript:
        if (a.IsNullish() ? !isAnd : (a.ToBool() != isAnd)) return a;
        return right->Eval(f);
      case LogicKind::C:
        // The result is a Boolean whatever the operands are, and nullish counts as false. A left
        // side that settles the answer skips the right one: false && x gives false and true || x
        // gives true without evaluating x.
        if ((a.IsNullish() ? false : a.ToBool()) != isAnd) return Value(!isAnd);
        return Value(Truth(f, *right));
      case LogicKind::Pascal:
        // Pascal can skip the right side only when the left is a Boolean. Other left values fall
        // through to the Basic rule, because a bitwise operation needs both operands.
        if (a.Type() == ValueType::Boolean) {
          if (a.RawBool() != isAnd) return a;
          Value b = right->Eval(f);
          if (b.Type() == ValueType::Boolean) return b;
          return Value(b.ToBool());
        }
        [[fallthrough]];
      case LogicKind::Basic: {
        // Basic evaluates both sides in every case, so side effects on the right happen even when
        // the left would settle the result. One Boolean is enough to make the operation logical;
        // otherwise it is bitwise, so 6 and 3 gives 2 and 6 or 3 gives 7.
        Value b = right->Eval(f);
        if (a.Type() == ValueType::Boolean || b.Type() == ValueType::Boolean) {
          const bool x = a.ToBool(), y = b.ToBool();
          return Value(isAnd ? (x && y) : (x || y));
        }
        return ApplyBinary(isAnd ? BinaryOp::BitAnd : BinaryOp::BitOr, a, b, {});
      }
    }
  } catch (...) {
    RethrowAt(*f.state, *this);
  }
  return {};
}

Value UnaryExpr::Eval(Frame& f) {
  Value v = operand->Eval(f);
  try {
    switch (op) {
      case UnaryOp::Negate:
        // The smallest 64-bit integer has no positive counterpart, so negating it directly would
        // overflow; it goes to the general Negate instead.
        if (v.IsInteger() && v.RawInt() != std::numeric_limits<std::int64_t>::min())
          return Value(-v.RawInt());
        return Negate(v);
      // Plus on a text applies Negate twice: the text is converted on the way and the sign ends up
      // unchanged. Other values come back as they are.
      case UnaryOp::Plus: return v.IsText() ? Negate(Negate(v)) : v;
      case UnaryOp::Not: return LogicalNot(v);
      case UnaryOp::LogicalNot: return Value(v.IsNullish() ? true : !v.ToBool());
      case UnaryOp::BitNot: return BitwiseNot(v);
      case UnaryOp::TypeOf:
        // Dates report as number, since there is no date name here. Types without a case of their
        // own, arrays and objects among them, report as object.
        switch (v.Type()) {
          case ValueType::Empty: return Value(QStringLiteral("undefined"));
          case ValueType::Boolean: return Value(QStringLiteral("boolean"));
          case ValueType::Integer:
          case ValueType::Double:
          case ValueType::DateTime: return Value(QStringLiteral("number"));
          case ValueType::Text: return Value(QStringLiteral("string"));
          default: return Value(QStringLiteral("object"));
        }
    }
  } catch (...) {
    RethrowAt(*f.state, *this);
  }
  return {};
}

Value UpdateExpr::Eval(Frame& f) {
  Value* address = target->Address(f);
  // The old value is read before the operand is evaluated, so in x += g() the sum uses x as it was
  // before g ran.
  Value old = address ? *address : target->Eval(f);
  Value operand = value ? value->Eval(f) : Value(std::int64_t{1});
  Value updated;
  if (old.IsInteger() && operand.IsInteger() && (op == BinaryOp::Add || op == BinaryOp::Sub)) {
    std::int64_t r;
    const bool overflow = op == BinaryOp::Add
                              ? __builtin_add_overflow(old.RawInt(), operand.RawInt(), &r)
                              : __builtin_sub_overflow(old.RawInt(), operand.RawInt(), &r);
    if (!overflow) updated = Value(r);
  }
  // An empty value here means that the short path gave no result: the operands were not both
  // integers, the operator was another one, or the sum overflowed. The largest 64-bit integer plus
  // 1 therefore goes to ApplyBinary instead of wrapping.
  if (updated.IsEmpty()) {
    try {
      updated = ApplyBinary(op, old, operand, {f.state->options.ignoreDivByZero});
      if (updated.IsText()) f.state->CheckLength(*this, updated.RawText().size(), true);
    } catch (...) {
      RethrowAt(*f.state, *this);
    }
  }
  if (address) {
    // the target may have been a var parameter pointing at the same storage
    *address = updated;
  } else {
    target->Assign(f, updated);
  }
  // With i = 5, i++ stores 6 and yields 5, while ++i stores 6 and yields 6.
  return postfix ? old : updated;
}

Value CallRoutineExpr::Eval(Frame& caller) {
  RuntimeState& state = *caller.state;
  state.Step(*this);
  if (!routine->body)
    state.Fail(*this, QStringLiteral("Routine '%1' has no body").arg(routine->name));
  // Both limits are tested before any slots are pushed: the configured call depth, and the native
  // stack, which the nested Eval and Exec calls also consume.
  if (state.depth >= state.options.maxCallDepth || state.StackNearlyExhausted())
    state.Fail(*this, QStringLiteral("Stack overflow"));
  // Argument expressions below may call other routines and push more slots while this pointer is
  // in use, so Push must not move slots already handed out.
  Value* locals = state.stack.Push(routine->slotCount);
  struct Guard {
    RuntimeState& state;
    int count;
    ~Guard() {
      state.stack.Pop(count);
      --state.depth;
    }
  } guard{state, routine->slotCount};
  // Raised right after the guard is made, so the guard's decrement matches it however the call
  // ends, by return or by exception.
  ++state.depth;

  Value* refsInline[8];
  std::vector<Value*> refsHeap;
  Value** refs = refsInline;
  // Up to eight references fit in the array on the native stack; only routines with more pay for a
  // heap allocation.
  if (routine->refCount > 8) {
    refsHeap.resize(static_cast<std::size_t>(routine->refCount));
    refs = refsHeap.data();
  }
  // by-reference arguments that are no plain variable are copied in and written back
  std::vector<std::pair<LValue*, int>> writeBack;
  for (std::size_t i = 0; i < routine->params.size(); ++i) {
    const ParamInfo& p = routine->params[i];
    if (p.byRef) {
      Value* address = i < args.size() ? args[i].lvalue->Address(caller) : nullptr;
      if (!address) {
        // The last slots of the frame, one per parameter, are kept for these temporaries. With 10
        // slots and 3 parameters, parameter 1 uses slot 10 - 3 + 1 = 8, so slotCount has to
        // include them. A missing argument gets an empty temporary and is not written back.
        const int temp =
            routine->slotCount - static_cast<int>(routine->params.size()) + static_cast<int>(i);
        locals[temp] = i < args.size() ? args[i].expr->Eval(caller) : Value();
        address = &locals[temp];
        if (i < args.size()) writeBack.emplace_back(args[i].lvalue, temp);
      }
      // A by-reference parameter's slot counts within refs, while that of a value parameter counts
      // within locals.
      refs[p.slot] = address;
    } else if (i < args.size()) {
      locals[p.slot] = args[i].expr->Eval(caller);
    } else if (p.defaultValue) {
      // Defaults are evaluated in the caller's frame, just like the arguments that were given.
      locals[p.slot] = p.defaultValue->Eval(caller);
    }
  }
  for (const auto& [slot, value] : routine->initialSlots) locals[slot] = value;

  Frame frame{&state, locals, refs, nullptr, routine->initialResult};
  // A negative hops means a routine without an enclosing frame. 0 makes the caller itself the
  // outer frame, and 1 takes the caller's outer frame, as when nested routines on the same level
  // call each other.
  if (hops >= 0) {
    Frame* outer = &caller;
    for (int i = 0; i < hops; ++i) outer = outer->outer;
    frame.outer = outer;
  }
  // The returned Flow is dropped on purpose of the call boundary: an Exit ends this routine and
  // goes no further into the caller.
  routine->body->Exec(frame);
  // Reached only when the body ends without an exception, so a failed call leaves these targets
  // unassigned.
  for (const auto& [lvalue, slot] : writeBack) lvalue->Assign(caller, locals[slot]);
  return std::move(frame.result);
}

Value CallBuiltinExpr::Eval(Frame& f) {
  RuntimeState& state = *f.state;
  Value inlineArgs[4];
  std::vector<Value> heapArgs;
  Value* values = inlineArgs;
  if (args.size() > 4) {
    heapArgs.resize(args.size());
    values = heapArgs.data();
  }
  for (std::size_t i = 0; i < args.size(); ++i) values[i] = args[i].expr->Eval(f);
  CallContext context{state, pos};
  Value result;
  try {
    result = builtin->fn(context, std::span<Value>(values, args.size()));
    if (result.IsText() && result.RawText().size() > 4096)
      state.CheckLength(*this, result.RawText().size(), true);
  } catch (...) {
    RethrowAt(state, *this);
  }
  // Bit i selects argument i: the mask 0b10 assigns only the second one back. Arguments that are
  // no variable are passed over, and a builtin that throws writes nothing back.
  if (builtin->varArgs) {
    for (std::size_t i = 0; i < args.size(); ++i)
      if (args[i].lvalue && (builtin->varArgs >> i) & 1u)
        args[i].lvalue->Assign(f, std::move(values[i]));
  }
  return result;
}

Value MethodCallExpr::Eval(Frame& f) {
  // The object is evaluated before the arguments, and the local value holds on to it for the
  // length of the call.
  Value target = object->Eval(f);
  std::vector<Value> values;
  values.reserve(args.size());
  for (const ExprPtr& a : args) values.push_back(a->Eval(f));
  f.state->Step(*this);
  return CallMethodOf(*f.state, *this, target, name, values);
}

Value IndexExpr::Eval(Frame& f) {
  Value target = object->Eval(f);
  Value inlineIndex[2];
  std::vector<Value> heap;
  Value* values = inlineIndex;
  if (indices.size() > 2) {
    heap.resize(indices.size());
    values = heap.data();
  }
  for (std::size_t i = 0; i < indices.size(); ++i) values[i] = indices[i]->Eval(f);
  return IndexOf(*f.state, *this, target, std::span<const Value>(values, indices.size()));
}

void IndexExpr::Assign(Frame& f, Value v) {
  // The new value was computed before this point; the object and then its indices are evaluated
  // now. For an array the local copy still leads to the script's own data, so the write is seen
  // there.
  Value target = object->Eval(f);
  std::vector<Value> values;
  for (const ExprPtr& i : indices) values.push_back(i->Eval(f));
  SetIndexOf(*f.state, *this, target, values, v);
}

Value ArrayExpr::Eval(Frame& f) {
  std::vector<Value> items;
  items.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (isRange[i]) {
      // A range takes two neighbouring elements, the low bound marked in isRange and the high
      // bound after it, hence the extra step of i.
      const Value lo = elements[i]->Eval(f), hi = elements[i + 1]->Eval(f);
      ++i;
      if (lo.IsText() && hi.IsText() && lo.RawText().size() == 1 && hi.RawText().size() == 1) {
        for (char16_t c = lo.RawText()[0].unicode(); c <= hi.RawText()[0].unicode(); ++c) {
          items.emplace_back(QString(QChar(c)));
          // A 16-bit counter would wrap from 0xFFFF to 0 and never pass the upper bound, so the
          // loop has to stop here.
          if (c == 0xFFFF) break;
        }
        continue;
      }
      std::int64_t a, b;
      try {
        a = lo.ToInt64();
        b = hi.ToInt64();
      } catch (...) {
        RethrowAt(*f.state, *this);
      }
      // The total is checked before anything is added: the range 1..5 after two items asks for 5 -
      // 1 + 1 + 2 = 7. A range whose end lies below its start adds nothing.
      if (b >= a)
        f.state->CheckLength(*this, b - a + 1 + static_cast<std::int64_t>(items.size()), false);
      for (std::int64_t k = a; k <= b; ++k) items.emplace_back(k);
    } else {
      items.push_back(elements[i]->Eval(f));
    }
  }
  return Value::FromArray(std::move(items));
}

Value InSetExpr::Eval(Frame& f) {
  const Value x = element->Eval(f);
  try {
    for (auto& [value, high] : items) {
      const Value a = value->Eval(f);
      if (!high) {
        if (ValuesEqual(x, a)) return Value(true);
        continue;
      }
      const Value b = high->Eval(f);
      // Both bounds belong to the range, so 3 is in [1..3]. Values that cannot be compared give no
      // order and count as not matching. The first match returns, leaving later items unevaluated.
      const std::optional<int> lo = CompareValues(x, a), hi = CompareValues(x, b);
      if (lo && hi && *lo >= 0 && *hi <= 0) return Value(true);
    }
  } catch (...) {
    RethrowAt(*f.state, *this);
  }
  return Value(false);
}

Value AggregateExpr::Eval(Frame& f) {
  RuntimeState& state = *f.state;
  if (!state.context)
    state.Fail(*this,
               QStringLiteral("%1 is only available while a report runs").arg(site->Function()));
  try {
    return state.context->Aggregate(*site);
  } catch (...) {
    RethrowAt(state, *this);
  }
}

Value ClassTestExpr::Eval(Frame& f) {
  Value v = object->Eval(f);
  // A nil object fails the test but passes the cast, which hands it back unchanged. Only a real
  // value of the wrong kind makes a cast fail.
  const bool matches = v.IsObject() && ObjectInheritsFrom(*v.RawObject(), className);
  if (!isCast) return Value(matches);
  if (!matches && !v.IsNullish()) f.state->Fail(*this, QStringLiteral("Invalid class typecast"));
  return v;
}

namespace {

bool FindWithMember(Frame& f, const std::vector<int>& locals, const QString& name, Value*& object) {
  CallContext context{*f.state, {}};
  // Searched from the last entry back, so the innermost with object that has the member wins. The
  // result points into the frame's locals and is valid only while that frame is. The search is
  // done at run time because the members depend on the object held at that moment.
  for (auto it = locals.rbegin(); it != locals.rend(); ++it) {
    Value& candidate = f.locals[*it];
    if (candidate.IsObject() && ObjectHasMember(context, *candidate.RawObject(), name)) {
      object = &candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

Value WithNameExpr::Eval(Frame& f) {
  Value* object;
  if (FindWithMember(f, locals, name, object)) return GetMemberOf(*f.state, *this, *object, name);
  // The fallback is what the name means outside the with blocks; without one the name is unknown.
  if (!fallback) f.state->Fail(*this, QStringLiteral("Undeclared identifier: '%1'").arg(name));
  return fallback->Eval(f);
}

void WithNameExpr::Assign(Frame& f, Value v) {
  Value* object;
  if (FindWithMember(f, locals, name, object))
    return SetMemberOf(*f.state, *this, *object, name, v);
  // The cast also yields null for a missing fallback, so both a missing and an unassignable one
  // end in the same error.
  auto* target = dynamic_cast<LValue*>(fallback.get());
  if (!target) f.state->Fail(*this, QStringLiteral("Left side cannot be assigned to"));
  target->Assign(f, std::move(v));
}

Value WithCallExpr::Eval(Frame& f) {
  Value* object;
  if (FindWithMember(f, locals, name, object)) {
    // Arguments are evaluated only once the object is found; otherwise the fallback call evaluates
    // its own, and none runs twice.
    std::vector<Value> values;
    for (const ExprPtr& a : args) values.push_back(a->Eval(f));
    return CallMethodOf(*f.state, *this, *object, name, values);
  }
  if (!fallback) f.state->Fail(*this, QStringLiteral("Undeclared identifier: '%1'").arg(name));
  return fallback->Eval(f);
}

// --- statements

Flow LoopStmt::Exec(Frame& f) {
  RuntimeState& state = *f.state;
  for (;;) {
    // Tests at the top can skip the body altogether, while those at the bottom let it run at least
    // once. A flow other than Break or Exit goes on to the next test.
    if (test == Test::WhileFirst && !Truth(f, *condition)) break;
    if (test == Test::UntilFirst && Truth(f, *condition)) break;
    state.Step(*this);
    const Flow flow = body->Exec(f);
    if (flow == Flow::Break) break;
    if (flow == Flow::Exit) return flow;
    if (test == Test::WhileAfter && !Truth(f, *condition)) break;
    if (test == Test::UntilAfter && Truth(f, *condition)) break;
  }
  return Flow::Normal;
}

Flow ForToStmt::Exec(Frame& f) {
  RuntimeState& state = *f.state;
  Value first = start->Eval(f);
  Value last = end->Eval(f);
  Value by = step ? step->Eval(f) : Value(std::int64_t{1});
  // Both bounds and the step are evaluated once, before the first round. Integer loops need all
  // three to be integers; one fractional value moves the whole loop to doubles.
  if (first.IsInteger() && last.IsInteger() && by.IsInteger()) {
    const std::int64_t to = last.RawInt();
    std::int64_t increment = by.RawInt();
    if (downto) increment = -increment;
    if (increment == 0) state.Fail(*this, QStringLiteral("The step of a for loop cannot be 0"));
    Value* address = counter->Address(f);
    for (std::int64_t i = first.RawInt(); increment > 0 ? i <= to : i >= to;) {
      state.Step(*this);
      if (address)
        *address = Value(i);
      else
        counter->Assign(f, Value(i));
      const Flow flow = body->Exec(f);
      if (flow == Flow::Break) break;
      if (flow == Flow::Exit) return flow;
      // the body may change the counter; the loop goes on from its value
      const Value now = address ? *address : counter->Eval(f);
      std::int64_t current = now.IsInteger() ? now.RawInt() : i;
      // A loop whose bound is the largest integer would wrap here, so overflow ends it. The new i
      // is stored only if another round follows: 1 to 5 by 2 leaves the counter at 5, not 7. If
      // the body sets the counter to 4 in such a loop, the next value is 6 and the loop ends.
      if (__builtin_add_overflow(current, increment, &i)) break;
    }
    return Flow::Normal;
  }
  double from, to, increment;
  try {
    from = first.ToDouble();
    to = last.ToDouble();
    increment = by.ToDouble();
  } catch (...) {
    RethrowAt(state, *this);
  }
  if (downto) increment = -increment;
  // NaN has to be tested apart, as it is not equal to 0 and would slip past the first comparison.
  if (increment == 0 || std::isnan(increment))
    state.Fail(*this, QStringLiteral("The step of a for loop cannot be 0"));
  for (double x = from; increment > 0 ? x <= to : x >= to;) {
    state.Step(*this);
    counter->Assign(f, Value(x));
    const Flow flow = body->Exec(f);
    if (flow == Flow::Break) break;
    if (flow == Flow::Exit) return flow;
    Value now = counter->Eval(f);
    // The step is added round by round, so rounding errors build up: from 0 to 1 by 0.1, the
    // eleventh round sees 0.9999999999999999 and not 1.
    x = (now.IsNumber() ? now.ToDouble() : x) + increment;
  }
  return Flow::Normal;
}

Flow ForCStmt::Exec(Frame& f) {
  RuntimeState& state = *f.state;
  if (init && init->Exec(f) == Flow::Exit) return Flow::Exit;
  for (;;) {
    if (condition && !Truth(f, *condition)) break;
    state.Step(*this);
    const Flow flow = body->Exec(f);
    if (flow == Flow::Break) break;
    if (flow == Flow::Exit) return flow;
    // Runs after any body that did not break or exit. Its own Flow is ignored.
    if (step) step->Exec(f);
  }
  return Flow::Normal;
}

Flow ForInStmt::Exec(Frame& f) {
  RuntimeState& state = *f.state;
  Value c = collection->Eval(f);
  // The items are gathered before the first round, so a body that adds to or removes from the
  // collection does not change which items are visited.
  std::vector<Value> items;
  if (c.IsArray()) {
    const auto& source = c.RawArray()->items;
    // Indices follow the array's lower bound: three items with low = 1 give 1, 2 and 3.
    for (std::size_t i = 0; i < source.size(); ++i)
      items.push_back(indices ? Value(static_cast<std::int64_t>(i) + c.RawArray()->low)
                              : source[i]);
  } else if (c.IsText()) {
    for (qsizetype i = 0; i < c.RawText().size(); ++i)
      items.push_back(indices ? Value(static_cast<std::int64_t>(i))
                              : Value(QString(c.RawText()[i])));
  } else if (c.IsObject()) {
    CallContext context{state, pos};
    Value count;
    // An object can be enumerated if it has a Count member; its items are then read through the
    // default index from 0 to Count - 1.
    if (!c.RawObject()->GetMember(context, QStringLiteral("Count"), count))
      state.Fail(*this, QStringLiteral("Object of class %1 cannot be enumerated")
                            .arg(c.RawObject()->ClassName()));
    const std::int64_t n = count.ToInt64();
    for (std::int64_t i = 0; i < n; ++i) {
      if (indices) {
        items.emplace_back(i);
      } else {
        const Value index(i);
        items.push_back(IndexOf(state, *this, c, std::span<const Value>(&index, 1)));
      }
    }
  } else if (!c.IsNullish()) {
    // Nullish collections do not get here and simply run no rounds; other single values are an
    // error.
    state.Fail(*this, QStringLiteral("Could not convert variant of type (%1) into type (Array)")
                          .arg(ValueTypeName(c.Type())));
  }
  for (Value& item : items) {
    state.Step(*this);
    variable->Assign(f, std::move(item));
    const Flow flow = body->Exec(f);
    if (flow == Flow::Break) break;
    if (flow == Flow::Exit) return flow;
  }
  return Flow::Normal;
}

Flow CaseStmt::Exec(Frame& f) {
  const Value selector = this->selector->Eval(f);
  // The number of branches stands for no match yet. The break below leaves only the label loop,
  // and the changed start then ends the branch loop, so later labels are not evaluated.
  std::size_t start = branches.size();
  try {
    for (std::size_t b = 0; b < branches.size() && start == branches.size(); ++b) {
      for (const CaseLabel& label : branches[b].labels) {
        const Value lo = label.value->Eval(f);
        bool matches;
        if (label.high) {
          const Value hi = label.high->Eval(f);
          const std::optional<int> a = CompareValues(selector, lo), z = CompareValues(selector, hi);
          matches = a && z && *a >= 0 && *z <= 0;
        } else if (label.compare == BinaryOp::Eq) {
          matches = ValuesEqual(selector, lo);
        } else {
          // The selector stands on the left: with a greater-than label of 5, a selector of 7
          // matches.
          matches = ApplyBinary(label.compare, selector, lo, {}).ToBool();
        }
        if (matches) {
          start = b;
          break;
        }
      }
    }
  } catch (...) {
    RethrowAt(*f.state, *this);
  }
  if (start == branches.size()) {
    // The else branch is looked for only after all labels have failed, so it may stand anywhere
    // among the branches.
    for (std::size_t b = 0; b < branches.size(); ++b)
      if (branches[b].isElse) start = b;
    if (start == branches.size()) return Flow::Normal;
  }
  // With fall-through, a match in branch 1 of three runs branches 1 and 2 until a Break, which is
  // used up here. Without it one branch runs, and its Break goes on to the enclosing loop.
  for (std::size_t b = start; b < branches.size(); ++b) {
    const Flow flow = branches[b].body->Exec(f);
    if (fallsThrough && flow == Flow::Break) return Flow::Normal;
    if (flow != Flow::Normal) return flow;
    if (!fallsThrough) break;
  }
  return Flow::Normal;
}

Flow TryStmt::Exec(Frame& f) {
  RuntimeState& state = *f.state;
  const int depth = state.depth;
  Flow flow = Flow::Normal;
  if (handler) {
    Value caught;
    bool failed = false;
    try {
      flow = body->Exec(f);
    } catch (const ScriptCancelled&) {
      // Cancelling comes first and is passed on, so a script's own handler cannot swallow it.
      throw;
    } catch (const ScriptRaise& raise) {
      caught = raise.value;
      failed = true;
    } catch (const ScriptError& error) {
      caught = Value(new ExceptionObject(error.Text()));
      failed = true;
    } catch (const Exception& error) {
      caught = Value(new ExceptionObject(error.Message()));
      failed = true;
    }
    // The handler runs after the catch clauses have ended, with the error kept as a plain value,
    // so an exception from the handler is not caught by them.
    if (failed) {
      state.depth = depth;
      // A raise without a value inside the handler reads this slot to throw the same error again.
      if (savedErrorSlot >= 0) f.locals[savedErrorSlot] = caught;
      if (errorTarget) errorTarget->Assign(f, caught);
      // Puts the outer error back however the handler ends, so that nested try statements each see
      // their own current error.
      struct Restore {
        RuntimeState& state;
        Value previous;
        ~Restore() { state.currentError = std::move(previous); }
      } restore{state, std::exchange(state.currentError, caught)};
      if (finally) {
        // If the handler itself throws, the final block still runs before that exception goes on.
        try {
          flow = handler->Exec(f);
        } catch (...) {
          finally->Exec(f);
          throw;
        }
      } else {
        flow = handler->Exec(f);
      }
    }
  } else {
    // Without a handler there has to be a final block, which is used here without a test.
    try {
      flow = body->Exec(f);
    } catch (...) {
      state.depth = depth;
      finally->Exec(f);
      throw;
    }
  }
  if (finally) {
    // Break and Exit arrive as return values, so the final block runs for them too. If it ends
    // with a Flow of its own, that one replaces the body's.
    const Flow after = finally->Exec(f);
    if (after != Flow::Normal) return after;
  }
  return flow;
}

Flow RaiseStmt::Exec(Frame& f) {
  if (value) {
    Value v = value->Eval(f);
    // Handlers receive an object in any case: a raised text or number is wrapped in an
    // ExceptionObject with its text.
    if (!v.IsObject()) v = Value(new ExceptionObject(v.ToText()));
    throw ScriptRaise{std::move(v), pos};
  }
  // Without a value, the error saved by the enclosing handler is raised again, now with the
  // position of this statement. If none is saved, a general one is made.
  if (savedErrorSlot >= 0 && !f.locals[savedErrorSlot].IsEmpty())
    throw ScriptRaise{f.locals[savedErrorSlot], pos};
  throw ScriptRaise{Value(new ExceptionObject(QStringLiteral("Exception raised"))), pos};
}

Flow WithStmt::Exec(Frame& f) {
  for (auto& [slot, expr] : objects) {
    // Each object is stored before the next expression is evaluated, so a later one can refer to
    // members of an earlier one.
    f.locals[slot] = expr->Eval(f);
    if (!f.locals[slot].IsObject()) f.state->Fail(*expr, QStringLiteral("Object expected in with"));
  }
  const Flow flow = body->Exec(f);
  // Clearing the slots keeps the frame from holding the objects after the block. Break and Exit
  // come back as a Flow, so they pass through here as well.
  for (auto& entry : objects) f.locals[entry.first] = Value();
  return flow;
}

}  // namespace zarvel::script
