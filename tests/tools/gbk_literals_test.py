#!/usr/bin/env python3
"""tools/gbk_literals.py on the C++ it must read right: which literals it
converts, what it leaves, where it must not lose its place (comments, digit
separators, raw strings), and what it refuses.

    python3 tests/tools/gbk_literals_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gbk_literals.py")

# (what, source, what the copy holds after its #line)
CASES = [
    ("a literal", 'f("墙");', 'f("\\307\\275");'),
    ("a hex digit after a character stays outside the escape", '"墙A1"', '"\\307\\275A1"'),
    ("the banner's dot", '"新·"', '"\\320\\302\\241\\244"'),
    ("escapes of the source kept", '"\\"墙\\\\\\n"', '"\\"\\307\\275\\\\\\n"'),
    ("a hex escape then a character", '"\\x41墙"', '"\\x41\\307\\275"'),
    ("a character literal", "'墙'", "'\\307\\275'"),
    ("a quote as a character literal", "'\"' + \"墙\"", "'\"' + \"\\307\\275\""),
    ("comments untouched", '// "墙" isn\'t\n/* "门" \' */ "墙"', '// "墙" isn\'t\n/* "门" \' */ "\\307\\275"'),
    # (read as character literals, the separators would take the u8 literal
    # between them for the game's text)
    ("digit separators are no literal", "int n = 1'000; auto s = u8\"墙\"; char c = 'a';",
     "int n = 1'000; auto s = u8\"墙\"; char c = 'a';"),
    ("hex with separators and an exponent", "0x1'F; 1e-5; \"墙\"", "0x1'F; 1e-5; \"\\307\\275\""),
    ("u8, u, U and L literals untouched", 'u8"墙" u"墙" U"墙" L"墙" L\'墙\'', 'u8"墙" u"墙" U"墙" L"墙" L\'墙\''),
    ("a name ending in R or u is no prefix", 'BAR"墙" mu"墙"', 'BAR"\\307\\275" mu"\\307\\275"'),
    ("a raw literal with a delimiter, over lines", 'R"x(墙")\n门)x" "墙"',
     '"\\307\\275\\")\\n"\n"\\303\\305" "\\307\\275"'),
    ("a raw literal without characters untouched", 'R"(a\\b\n")"', 'R"(a\\b\n")"'),
    ("u8 raw literal untouched", 'u8R"(墙)"', 'u8R"(墙)"'),
    ("the euro sign as glibc and code page 936 have it", '"€"', '"\\200"'),
    ("line breaks of the file kept", '"墙"\r\n"门"\n', '"\\307\\275"\r\n"\\303\\305"\n'),
]

# (what, source, the line the error names)
REFUSED = [
    ("a character GBK lacks", 'int a;\nconst char* s = "😀";', 2),
    ("an unterminated literal", '\n\n"墙\n', 3),
    ("an unterminated raw literal", 'R"(墙', 1),
    ("after a literal with a line splice", '"a\\\nb";\n"😀";', 3),
]


def run(source):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "in.cpp")
        out = os.path.join(d, "sub", "out.cpp")
        with open(src, "w", encoding="utf-8", newline="") as f:
            f.write(source)
        r = subprocess.run([sys.executable, TOOL, src, out], capture_output=True, text=True)
        text = None
        if r.returncode == 0:
            with open(out, encoding="utf-8", newline="") as f:
                text = f.read()
        return r, text, src


class GbkLiterals(unittest.TestCase):
    def test_conversions(self):
        for what, source, want in CASES:
            with self.subTest(what):
                r, text, src = run(source)
                self.assertEqual(r.returncode, 0, r.stderr)
                first, _, rest = text.partition("\n")
                self.assertEqual(first, f'#line 1 "{src}"')
                self.assertEqual(rest, want)
                self.assertEqual(rest.count("\n"), source.count("\n"), "lines kept")

    def test_refusals(self):
        for what, source, line in REFUSED:
            with self.subTest(what):
                r, _, src = run(source)
                self.assertEqual(r.returncode, 1)
                self.assertIn(f"{src}:{line}:", r.stderr)


if __name__ == "__main__":
    unittest.main()
