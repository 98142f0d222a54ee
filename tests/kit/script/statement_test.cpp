// Statements and declarations of each language, checked on the whole program's tree.

#include "script_test_util.h"

namespace zarvel::script::testing {
namespace {

void ExpectProgram(ScriptLanguage language, const char* script, const char* tree) {
  const ParseResult result = Parse(language, QString::fromUtf8(script));
  ASSERT_TRUE(result) << result.Error().Description().toStdString();
  EXPECT_EQ(DumpSyntaxTree(*result.Tree()), QString::fromUtf8(tree));
}

// Every PascalScript statement form: for/if/continue/break, while, repeat, case with lists, ranges,
// an empty branch and else, both try forms, with over two objects, an empty then-part and exit.
TEST(ScriptStatementTest, PascalStatementForms) {
  ExpectProgram(
      ScriptLanguage::Pascal, R"(var i: Integer;
begin
  for i := 1 to 10 do if i mod 2 = 0 then Continue else Break;
  while a do a := a - 1;
  repeat Inc(i) until i > 5;
  case x of 1, 2: y := 1; 3..4: ; else y := 0; end;
  try x := 1 except x := 2 end;
  try x := 1 finally x := 3 end;
  with Memo1, Font do Color := clRed;
  if a then else b;
  Exit;
end.
)",
      R"((program PascalScript (var i (type Integer)) (block (for to (ident i) (number 1))"
      R"( (number 10) (if (binary = (binary mod (ident i) (number 2)) (number 0)) (continue))"
      R"( (break))) (while (ident a) (assign := (ident a) (binary - (ident a) (number 1)))))"
      R"( (repeat (block (exprstmt (call (ident Inc) (ident i)))) (binary > (ident i))"
      R"( (number 5))) (case case (ident x) (branch (number 1) (number 2) (assign := (ident y))"
      R"( (number 1))) (branch (range (number 3) (number 4)) (block)) (caseelse (block (assign :=)"
      R"( (ident y) (number 0))))) (try (block (assign := (ident x) (number 1))) (except (block)"
      R"( (assign := (ident x) (number 2))))) (try (block (assign := (ident x) (number 1))))"
      R"( (finally (block (assign := (ident x) (number 3))))) (with (ident Memo1) (ident Font))"
      R"( (assign := (ident Color) (ident clRed))) (if (ident a) (block) (exprstmt (ident b))))"
      R"( (exit))))");
}

// BasicScript block and one-line If with ElseIf and ":"-joined statements, Do Until / Loop While,
// For with Step, Try/Catch with Exit Sub, and a call without parentheses continued with " _".
TEST(ScriptStatementTest, BasicStatementForms) {
  ExpectProgram(
      ScriptLanguage::Basic, R"(Sub Handler(ByVal a As Integer, ByRef b)
  If a > 1 Then
    b = 1
  ElseIf a > 0 Then
    b = 2
  Else
    b = 3
  End If
  If a Then b = 1 : c = 2 Else b = 0
  Do Until a > 3 : a = a + 1 : Loop
  Do
    a = a - 1
  Loop While a > 0
  For i = 10 To 1 Step -2 : Next
  Try
    x = 1
  Catch e
    Exit Sub
  End Try
  Log "a", _
    a
End Sub
)",
      R"((program BasicScript (procedure Handler (param a (type Integer)) (varparam b) (block (if)"
      R"( (binary > (ident a) (number 1)) (block (assign = (ident b) (number 1))) (if (binary >)"
      R"( (ident a) (number 0)) (block (assign = (ident b) (number 2))) (block (assign =)"
      R"( (ident b) (number 3))))) (if (ident a) (block (assign = (ident b) (number 1)) (assign =)"
      R"( (ident c) (number 2))) (assign = (ident b) (number 0))) (until (binary > (ident a))"
      R"( (number 3)) (block (assign = (ident a) (binary + (ident a) (number 1))))) (dowhile)"
      R"( (block (assign = (ident a) (binary - (ident a) (number 1)))) (binary > (ident a))"
      R"( (number 0))) (for to (ident i) (number 10) (number 1) (unary - (number 2)) (block)))"
      R"( (try (block (assign = (ident x) (number 1))) (except e (block (exit sub)))) (exprstmt)"
      R"( (call (ident Log) (string 'a') (ident a)))))))");
}

// C++Script directives, array and initialised declarations, typed functions (void ones are
// procedures) with by-reference, const and default parameters, a for loop declaring two counters, a
// switch falling through in source order, do-while, try/catch/finally and the main block.
TEST(ScriptStatementTest, CppStatementForms) {
  ExpectProgram(
      ScriptLanguage::Cpp, R"(#include "lib.cpp"
int a[3][4], b = 1;
void Handler(TfrxComponent Sender, int &count, const string s = "x")
{
  for (int i = 0, j = 1; i < 3; i++, j--) count += i;
  switch (count) { case 1: case 2: count = 0; break; default: count = 1; case 3: break; }
  do count--; while (count > 0);
  try { x(); } catch (...) { } finally { y(); }
}
int Twice(int n) { return n * 2; }
{ Handler(nil, b); }
)",
      R"((program C++Script (directive include) (var a (type array (number 3) (number 4))"
      R"( (type int))) (var b (type int) (number 1)) (procedure Handler (param Sender)"
      R"( (type TfrxComponent)) (varparam count (type int)) (constparam s (type string))"
      R"( (string 'x')) (block (cfor (block (var i (type int) (number 0)) (var j (type int))"
      R"( (number 1))) (binary < (ident i) (number 3)) (block (exprstmt (postfix ++ (ident i))))"
      R"( (exprstmt (postfix -- (ident j)))) (assign += (ident count) (ident i))) (case switch)"
      R"( (ident count) (branch (number 1) (number 2) (block (assign = (ident count) (number 0)))"
      R"( (break))) (caseelse (block (assign = (ident count) (number 1)))) (branch (number 3))"
      R"( (block (break)))) (dowhile (exprstmt (postfix -- (ident count))) (binary >)"
      R"( (ident count) (number 0))) (try (block (exprstmt (call (ident x)))) (except (block)))"
      R"( (finally (block (exprstmt (call (ident y)))))))) (function Twice (param n (type int)))"
      R"( (type int) (block (return (binary * (ident n) (number 2))))) (block (exprstmt (call)"
      R"( (ident Handler) (ident nil) (ident b))))))");
}

// JScript statements ended by line breaks, both for-in forms, an empty for, a return followed by a
// line break (no value) and try/catch/finally.
TEST(ScriptStatementTest, JScriptStatementForms) {
  ExpectProgram(
      ScriptLanguage::JScript, R"(var a = 1, b
function f(x, y) {
  var s = 0
  for (var k in x) s += k
  for (k in y) { continue }
  for (;;) break
  return
  x
}
try { f(a) } catch (e) { } finally { a = 2 }
)",
      R"((program JScript (var a (number 1)) (var b) (function f (param x) (param y) (block)"
      R"( (var s (number 0)) (forin (var k) (ident x) (assign += (ident s) (ident k))) (forin)"
      R"( (ident k) (ident y) (block (continue))) (cfor (empty) (empty) (empty) (break)) (return))"
      R"( (exprstmt (ident x)))) (try (block (exprstmt (call (ident f) (ident a)))) (except e)"
      R"( (block)) (finally (block (assign = (ident a) (number 2)))))))");
}

}  // namespace
}  // namespace zarvel::script::testing
