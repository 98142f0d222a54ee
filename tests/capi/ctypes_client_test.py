#!/usr/bin/env python3
"""A foreign program that loads libzarvel the way the ERP does and calls its C interface.

Usage: ctypes_client_test.py PATH_TO_LIBZARVEL
"""
import ctypes
import os
import shutil
import subprocess
import sys
import threading
import unittest

LIBRARY_PATH = None

STAR = "\u2605"

TEMPLATE = """<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.15.4" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;  if &lt;Orders.&#34;Total&#34;&gt; &gt; 0 then ShowMessage('&lt;Hidden.&#34;Field&#34;&gt;');&#13;&#10;end.">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" DataSet="frxDBDataset1" DataSetName="Customers">
      <TfrxMemoView Name="Memo1" DataField="Name" DataSet="frxDBDataset1" DataSetName="Customers" Text="[Customers.&#34;Name&#34;]"/>
      <TfrxMemoView Name="Memo2" DataField="City" DataSet="frxDBDataset1" DataSetName="Customers"/>
      <TfrxMemoView Name="Memo3" Text="Заказ: [Заказы.&#34;Сумма&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
""".encode("utf-8")


def read_utf16(pointer):
    """The zero-terminated UTF-16 text at a char16_t pointer."""
    units = []
    index = 0
    while pointer[index] != 0:
        units.append(pointer[index])
        index += 1
    return b"".join(unit.to_bytes(2, sys.byteorder) for unit in units).decode(
        "utf-16-le" if sys.byteorder == "little" else "utf-16-be")


class LibzarvelClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lib = ctypes.CDLL(LIBRARY_PATH)
        text_pointer = ctypes.POINTER(ctypes.c_uint16)
        lib.GetDSFields.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(text_pointer)]
        lib.GetDSFields.restype = None
        lib.ZarvelFree.argtypes = [text_pointer]
        lib.ZarvelFree.restype = None
        lib.ZarvelLastError.argtypes = []
        lib.ZarvelLastError.restype = text_pointer
        cls.lib = lib
        cls.text_pointer = text_pointer

    def get_ds_fields(self, data):
        """Calls GetDSFields on bytes; returns (text or None when unwritten, last error)."""
        buffer = ctypes.create_string_buffer(data, len(data))
        result = self.text_pointer()
        self.lib.GetDSFields(buffer, len(data), ctypes.byref(result))
        error = read_utf16(self.lib.ZarvelLastError())
        if not result:
            return None, error
        try:
            return read_utf16(result), error
        finally:
            self.lib.ZarvelFree(result)

    # The ERP scans a template in memory and frees the text with the library's own function.
    def test_template_fields(self):
        text, error = self.get_ds_fields(TEMPLATE)
        self.assertEqual(error, "")
        self.assertEqual(text, STAR.join(["frxDBDataset1.Name", "frxDBDataset1.City", "Заказы.Сумма",
                                          "Orders.Total"]) + STAR)

    # Repeated calls in one process give the same answer: nothing piles up between calls.
    def test_repeated_calls_are_independent(self):
        first, _ = self.get_ds_fields(TEMPLATE)
        for _ in range(20):
            again, _ = self.get_ds_fields(TEMPLATE)
            self.assertEqual(again, first)

    # Bytes that are not XML leave the result unwritten and the message readable through the error function.
    def test_broken_xml_reports_error(self):
        text, error = self.get_ds_fields(b"this is not a template")
        self.assertIsNone(text)
        self.assertEqual(error, "Invalid file format")
        # The next successful call clears the error.
        text, error = self.get_ds_fields(TEMPLATE)
        self.assertIsNotNone(text)
        self.assertEqual(error, "")

    # A null buffer, an empty count and a document of another kind give the empty text.
    def test_empty_answers(self):
        result = self.text_pointer()
        self.lib.GetDSFields(None, 10, ctypes.byref(result))
        self.assertEqual(read_utf16(result), "")
        self.lib.ZarvelFree(result)
        self.assertEqual(self.get_ds_fields(TEMPLATE[:0])[0], "")
        other = b'<?xml version="1.0" encoding="utf-8" standalone="no"?><TfrxReportPage Name="Page1"/>'
        self.assertEqual(self.get_ds_fields(other), ("", ""))

    # A field name that a file spells with a NUL reference reaches the caller without a U+0000, which
    # a C caller would take for the end of the text and so lose every later field.
    def test_nul_in_a_field_name_loses_nothing(self):
        template = (b'<?xml version="1.0" encoding="utf-8" standalone="no"?>'
                    b'<TfrxReport ScriptLanguage="PascalScript"><TfrxReportPage Name="Page1">'
                    b'<TfrxMemoView Name="Memo1" DataSet="frxDBDataset1" DataSetName="Customers" DataField="a&#0;b"/>'
                    b'<TfrxMemoView Name="Memo2" DataSet="frxDBDataset1" DataSetName="Customers" DataField="City"/>'
                    b'</TfrxReportPage></TfrxReport>')
        text, error = self.get_ds_fields(template)
        self.assertEqual(error, "")
        self.assertEqual(text, "frxDBDataset1.a\ufffdb" + STAR + "frxDBDataset1.City" + STAR)

    # ERP hosts call from worker threads with small stacks. Scripts nested as deep as the parsers
    # accept on a normal stack end cleanly there (the field is found, or the script is a syntax
    # error and only its fields are missing) instead of overflowing the stack, for every language
    # and every construct that nests: blocks, loops, parentheses, calls and prefix operators.
    def test_deep_scripts_on_a_small_thread_stack(self):
        field = '<Deep."Field">'
        # Per language and construct: the script's start, one level's opening, the innermost part,
        # one level's end and the script's end.
        cases = {
            ("PascalScript", "if"): ("begin\n", "if 1 > 0 then begin\n", f"x := {field};\n", "end;\n", "end."),
            ("PascalScript", "while"): ("begin\n", "while 1 > 0 do\n", f"x := {field};\n", "", "end."),
            ("PascalScript", "parentheses"): ("begin\nx := ", "(", field, ")", ";\nend."),
            ("PascalScript", "calls"): ("begin\nx := ", "f(1, ", field, ")", ";\nend."),
            ("PascalScript", "prefix"): ("begin\nx := ", "not ", field, "", ";\nend."),
            ("C++Script", "if"): ("{\n", "if (1 > 0) {\n", f"x = {field};\n", "}\n", "}"),
            ("C++Script", "blocks"): ("{\n", "{\n", f"x = {field};\n", "}\n", "}"),
            ("C++Script", "parentheses"): ("{\nx = ", "(", field, ")", ";\n}"),
            ("C++Script", "calls"): ("{\nx = ", "f(1, ", field, ")", ";\n}"),
            ("C++Script", "prefix"): ("{\nx = ", "!", field, "", ";\n}"),
            ("JScript", "if"): ("", "if (1 > 0) {\n", f"x = {field};\n", "}\n", ""),
            ("JScript", "while"): ("", "while (1 > 0) {\n", f"x = {field};\n", "}\n", ""),
            ("JScript", "parentheses"): ("x = ", "(", field, ")", ";\n"),
            ("JScript", "calls"): ("x = ", "f(1, ", field, ")", ";\n"),
            ("JScript", "prefix"): ("x = ", "-", field, "", ";\n"),
            ("BasicScript", "if"): ("", "If 1 > 0 Then\n", f"x = {field}\n", "End If\n", ""),
            ("BasicScript", "while"): ("", "While 1 > 0\n", f"x = {field}\n", "Wend\n", ""),
            ("BasicScript", "parentheses"): ("x = ", "(", field, ")", "\n"),
            ("BasicScript", "calls"): ("x = ", "f(1, ", field, ")", "\n"),
            ("BasicScript", "prefix"): ("x = ", "Not ", field, "", "\n"),
        }
        # An instrumented library needs far more stack per frame; the bound it must respect is the same.
        small_stack = 512 * 1024 if "asan" in os.environ.get("LD_PRELOAD", "") else 128 * 1024

        def template(case, depth):
            head, open_level, inner, close_level, tail = cases[case]
            script = head + open_level * depth + inner + close_level * depth + tail
            escaped = (script.replace("&", "&#38;").replace("<", "&#60;").replace(">", "&#62;")
                       .replace('"', "&#34;").replace("\n", "&#10;"))
            return ('<?xml version="1.0" encoding="utf-8" standalone="no"?>'
                    f'<TfrxReport ScriptLanguage="{case[0]}" ScriptText.Text="{escaped}">'
                    '<TfrxReportPage Name="Page1"><TfrxMemoView Name="Memo1" Text="[Shallow.&#34;Field&#34;]"/>'
                    '</TfrxReportPage></TfrxReport>').encode("utf-8")

        def finds_deep_field(case, depth):
            text, error = self.get_ds_fields(template(case, depth))
            self.assertEqual(error, "")
            return "Deep.Field" + STAR in text

        for case in cases:
            with self.subTest(language=case[0], construct=case[1]):
                # The deepest nesting the parser accepts on this (large) stack.
                low, high = 1, 1024
                self.assertTrue(finds_deep_field(case, low))
                while low + 1 < high:
                    middle = (low + high) // 2
                    if finds_deep_field(case, middle):
                        low = middle
                    else:
                        high = middle
                results = []
                previous = threading.stack_size(small_stack)
                try:
                    worker = threading.Thread(target=lambda: results.append(self.get_ds_fields(template(case, low))))
                    worker.start()
                    worker.join()
                finally:
                    threading.stack_size(previous)
                self.assertEqual(len(results), 1)
                text, error = results[0]
                self.assertEqual(error, "")
                self.assertTrue(text.startswith("Shallow.Field" + STAR), text)

    # The library exports its three C functions and nothing else of what is linked into it.
    @unittest.skipUnless(shutil.which("nm"), "nm is not installed")
    def test_exports_only_the_c_interface(self):
        listing = subprocess.run(["nm", "-D", "--defined-only", LIBRARY_PATH], capture_output=True, text=True,
                                 check=True).stdout
        # Inline variables of the standard library (std::piecewise_construct) may stay visible in the
        # sanitizer build; they belong to namespace std and are no interface of ours.
        exported = {line.split()[-1] for line in listing.splitlines()
                    if line.strip() and not line.split()[-1].startswith(("_ZSt", "_ZNSt"))}
        self.assertEqual(exported, {"GetDSFields", "ZarvelFree", "ZarvelLastError"})


if __name__ == "__main__":
    LIBRARY_PATH = sys.argv.pop(1)
    unittest.main()
