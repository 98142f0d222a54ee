#!/usr/bin/env python3
"""Writes seeds that stress the readers' limits into corpus/<target>/hostile_*: deep nesting just
past the limits, long attributes and names, files cut off at awkward places. Kept small: the
fuzzer grows them (make fuzz allows inputs up to 1 MB)."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
DECLARATION = b'<?xml version="1.0" encoding="utf-8" standalone="no"?>\n'


def nested_template(depth, leaf=b"TfrxMemoView"):
    body = b"".join(b'<%s Name="M%d">' % (leaf, i) for i in range(depth))
    body += b"</%s>" % leaf * depth
    return DECLARATION + b'<TfrxReport><TfrxReportPage Name="Page1">' + body + b"</TfrxReportPage></TfrxReport>\n"


def long_attributes():
    value = ("Итого &#60;&#0;&#99999999999;&amp;lt; " * 400).encode("utf-8")
    return (DECLARATION + b'<TfrxReport ScriptLanguage="PascalScript"><TfrxReportPage Name="Page1">'
            b'<TfrxMemoView Name="Memo1" Text="[Orders.&#34;' + value + b'&#34;]" TagStr="' + value + b'"/>'
            b"<T" + b"Q" * 5000 + b"/></TfrxReportPage></TfrxReport>\n")


def cut_template():
    whole = nested_template(40)
    return [whole[:len(whole) // 2], whole[:whole.rindex(b">", 0, len(whole) - 30) + 1],
            whole[:-20] + b"<!-- cut inside a comment", whole[:-20] + b"<![CDATA[ x > y"]


def prepared(outline_depth):
    outline = b"".join(b'<item text="L%d" page="0" top="%d">' % (i, i) for i in range(outline_depth))
    outline += b"</item>" * outline_depth
    return (DECLARATION + b'<preparedreport><report><TfrxReport/></report><previewpages>'
            b'<page0><TfrxReportPage l="0" t="0" w="794" h="1123"/></page0></previewpages>'
            b"<outline>" + outline + b"</outline></preparedreport>\n")


def script(language, depth):
    opening, statement, closing = {
        "pascal": (b"if a then begin\n", b"x := <Orders.\"Total\">;\n", b"end;\n"),
        "cpp": (b"if (a) {\n", b"x = <Orders.\"Total\">;\n", b"}\n"),
        "js": (b"if (a) {\n", b"x = <Orders.\"Total\">;\n", b"}\n"),
        "basic": (b"If a Then\n", b"x = <Orders.\"Total\">\n", b"End If\n"),
    }[language]
    nested = opening * depth + statement + closing * depth
    parentheses = b"x = " + b"(" * depth + b"1" + b")" * depth + b";\n"
    if language == "pascal":
        return [b"begin\n" + nested + b"end.", b"begin\n" + parentheses + b"end."]
    if language == "cpp":
        return [b"{\n" + nested + b"}", b"{\n" + parentheses + b"}"]
    return [nested, parentheses]


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "hostile_" + name), "wb") as out:
        out.write(data)


def main():
    templates = {"deep.fr3": nested_template(1001), "deep_unknown.fr3": nested_template(1001, b"TUnknownBox"),
                 "long_attributes.fr3": long_attributes()}
    for i, cut in enumerate(cut_template()):
        templates["cut%d.fr3" % i] = cut
    for target in ("xml_load_fuzzer", "scan_getdsfields_fuzzer"):
        for name, data in templates.items():
            write(target, name, data)
    for name, data in templates.items():
        write("fr3_attribute_fuzzer", name, b"\x01" + data)  # odd first byte: read as a template
    write("fp3_load_fuzzer", "deep_outline.fp3", prepared(1200))
    write("fp3_load_fuzzer", "cut.fp3", prepared(50)[:-40])
    for language in ("pascal", "cpp", "js", "basic"):
        for i, data in enumerate(script(language, 300)):
            write("script_%s_fuzzer" % language, "deep%d.txt" % i, data)


if __name__ == "__main__":
    main()
