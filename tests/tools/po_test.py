#!/usr/bin/env python3
"""The catalogue tools on small sources and catalogues: what tools/po/extract.py
takes for a message and how it writes the template, what tools/po/check.py
reports, and what tools/po/opencc_rerun.py reports (skipped without opencc).

    python3 tests/tools/po_test.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "po")
sys.path.insert(0, TOOLS)
import pofile  # noqa: E402

HEADER = ('msgid ""\nmsgstr ""\n"Language: {lang}\\n"\n"MIME-Version: 1.0\\n"\n'
          '"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n\n')


def run(tool, *args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, tool), *args], capture_output=True, text=True)


class Tree:
    """A repository of a few sources, with the template extracted from them."""

    def __init__(self, sources):
        self.root = tempfile.mkdtemp()
        for folder in ("shell", "screens", "levels"):
            os.makedirs(os.path.join(self.root, folder))
        for path, text in sources.items():
            with open(os.path.join(self.root, path), "w", encoding="utf-8") as f:
                f.write(text)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def extract(self, *args):
        return run("extract.py", *args, self.root)

    def template(self):
        with open(self.path("po", "qiwen.pot"), encoding="utf-8") as f:
            return pofile.parse(f.read())[1]

    def close(self):
        shutil.rmtree(self.root)


class Extract(unittest.TestCase):
    def messages(self, source, name="shell/a.cpp"):
        tree = Tree({name: source})
        try:
            r = tree.extract()
            self.assertEqual(r.returncode, 0, r.stderr)
            return tree.template()
        finally:
            tree.close()

    def test_what_is_a_message(self):
        # (what, source, the msgids in order)
        cases = [
            ("adjacent literals joined, a comment between them", 'f("墙上"\n  // why\n  "有洞\\n");', ["墙上有洞\\n"]),
            ("escapes kept as the source writes them", 'f("\\"门\\" \\\\ 开");', ['\\"门\\" \\\\ 开']),
            ("ASCII only is no message", 'f("\\n"); g("abc");', []),
            ("a picture alone is none, in a sentence it is", 'G g{"墙", 10}; f("墙很硬"); h("我");', ["墙很硬"]),
            ("u8, u, U and L literals skipped", 'f(u8"墙上", L"门口", u"一", U"二"); g("三");', ["三"]),
            ("a digit separator is no character literal", "int n = 1'000; f(\"钥匙'\"); char c = 'x';", ["钥匙'"]),
            ("a raw literal in the escape form", 'f(R"x(一"\\\n二)x");', ['一\\"\\\\\\n二']),
            ("a character literal between ends the run", "f(\"一\" ',' \"二\");", ["一", "二"]),
            ("a literal in a comment is none", '// f("墙上")\n/* "门口" */ g("好");', ["好"]),
        ]
        for what, source, want in cases:
            with self.subTest(what):
                self.assertEqual([e.msgid for e in self.messages(source)], want)

    def test_references_comments_and_the_typewriter(self):
        source = (
            "// The door's line.\n"
            "// Two lines of it.\n"
            "const char* const kDoor =\n"
            '    "门开了 "\n'
            '    "你出去了";\n'
            'const char* const kClosing = "按任意键";  // under the story\n'
            'const char* const kHint = "提示";\n'
            "void f(Console& h) {\n"
            "  maze::end_screen(h, kDoor, kClosing);\n"
            "  print(c == 1 ? kHint : kDoor, h);\n"
            '  h.write("按任意键");\n'
            "}\n")
        got = {e.msgid: e for e in self.messages(source, "levels/x.cpp")}
        door, closing, hint = got["门开了 你出去了"], got["按任意键"], got["提示"]
        self.assertEqual(door.refs, ["levels/x.cpp:4"])
        self.assertEqual(door.extracted[:2], ["The door's line.", "Two lines of it."])
        typed = [c for c in door.extracted if c.startswith("typed by print()")]
        self.assertEqual(len(typed), 1)
        # The closing line of an end screen is written, not typed.
        self.assertEqual(closing.refs, ["levels/x.cpp:6", "levels/x.cpp:11"])
        self.assertEqual(closing.extracted, ["under the story"])
        self.assertTrue(any(c.startswith("typed by") for c in hint.extracted))

    def test_check_tells_a_stale_template(self):
        tree = Tree({"shell/a.cpp": 'f("一");'})
        try:
            self.assertEqual(tree.extract("--check").returncode, 1)  # none written yet
            self.assertEqual(tree.extract().returncode, 0)
            self.assertEqual(tree.extract("--check").returncode, 0)
            with open(tree.path("shell", "a.cpp"), "a", encoding="utf-8") as f:
                f.write('g("二");\n')
            r = tree.extract("--check")
            self.assertEqual(r.returncode, 1)
            self.assertIn("not current", r.stderr)
        finally:
            tree.close()

    def test_refusals(self):
        for what, source in [("an unterminated literal", 'f("墙);\n'),
                             ("an unterminated raw literal", 'f(R"(墙);\n'),
                             ("an unterminated comment", '/* f("墙");\n')]:
            with self.subTest(what):
                tree = Tree({"shell/a.cpp": source})
                try:
                    r = tree.extract()
                    self.assertEqual(r.returncode, 1)
                    self.assertIn("shell/a.cpp:1", r.stderr)
                finally:
                    tree.close()

    @unittest.skipUnless(shutil.which("msgcat"), "gettext is not installed")
    def test_written_as_gettext_writes_it(self):
        # msgmerge and msgcat rewrite a catalogue; pofile must write it the
        # same way (references wrapped at 79 columns, strings split after
        # each \n), or every update would show as a change.
        refs = " ".join(f"levels/level{n}.cpp:{100 + n}" for n in range(1, 8))
        # Two references that fill a line of 79 columns, and two of 80.
        fits = f"#: {'a' * 33}.c:1 {'a' * 34}.c:2"
        wraps = f"#: {'b' * 34}.c:1 {'b' * 34}.c:2"
        text = HEADER.format(lang="en") + (
            "# a translator's note\n#. the source's note\n"
            f"#: {refs}\n#, fuzzy\n"
            'msgid "一\\n二"\nmsgstr "one\\ntwo"\n\n'
            f"{fits}\n"
            'msgid "三\\n"\nmsgstr "three\\n"\n\n'
            f"{wraps}\n"
            'msgid "四"\nmsgstr "four"\n')
        d = tempfile.mkdtemp()
        try:
            with open(os.path.join(d, "in.po"), "w", encoding="utf-8") as f:
                f.write(text)
            subprocess.run(["msgcat", "--no-wrap", "-o", os.path.join(d, "out.po"), os.path.join(d, "in.po")],
                           check=True)
            with open(os.path.join(d, "out.po"), encoding="utf-8") as f:
                written = f.read()
        finally:
            shutil.rmtree(d)
        header, entries = pofile.parse(written)
        self.assertEqual([e.msgid for e in entries], ["一\\n二", "三\\n", "四"])
        self.assertEqual([len(e.refs) for e in entries], [7, 2, 2])
        self.assertIn(fits + "\n", written)
        self.assertEqual(pofile.format_file(header.translator, header.msgstr, entries), written)


class Check(unittest.TestCase):
    SOURCE = ('const char* const kStory = "你来了 你走了";\n'
              'void f() { print(kStory, h); }\n'
              'void g() { h.write("第一行\\n第二行\\n"); h.write("长"); h.write("宽"); }\n')

    def setUp(self):
        self.tree = Tree({"levels/a.cpp": self.SOURCE})
        self.assertEqual(self.tree.extract().returncode, 0)

    def tearDown(self):
        self.tree.close()

    def catalogue(self, lang, translations, extra=""):
        body = "".join(f"{flags}msgid \"{i}\"\nmsgstr \"{s}\"\n\n" for i, s, flags in translations)
        path = self.tree.path("po", f"{lang}.po")
        with open(path, "w", encoding="utf-8") as f:
            f.write(HEADER.format(lang=lang) + body + extra)
        return path

    def run_here(self, *paths):
        # The tool reads the template of the repository it lives in: a copy
        # of it in the fixture reads the fixture's.
        tools = self.tree.path("tools", "po")
        shutil.copytree(TOOLS, tools, ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copy(os.path.join(TOOLS, "..", "gbk_literals.py"), self.tree.path("tools"))
        r = subprocess.run([sys.executable, os.path.join(tools, "check.py"), *paths], capture_output=True, text=True)
        return r.returncode, r.stdout

    def test_notices(self):
        self.catalogue("en", [("你来了 你走了", "a b", ""), ("第一行\\n第二行\\n", "a\\nb\\n", ""),
                              ("长", "long", ""), ("宽", "wide", "")])
        title = "News and notices\n"
        # (what, language, the file's text, a piece of the report or None)
        cases = [
            ("words joined by U+3000, the markers as markers", "en",
             title + "L\nHello,\u3000adventurers! 1.\u3000save\nDThe\u3000makers\n", None),
            ("an English line of 80 columns as shown, its words joined by U+3000 (one blank each)", "en",
             title + "L\n" + "\u3000".join(["word"] * 16) + "!\n", None),
            ("a capital E in a word is a marker", "en", title + "L\nThe\u3000Energy\u3000gun:\u3000sixty\u3000coins,\u3000please\n",
             "shown line 5 is 83 columns wide"),
            ("a title short of its 16 bytes", "en", "News\nL\nHello,\u3000adventurers\n", "the title is not the first 17 bytes"),
            ("繁體 in Big5", "zh_Hant", "新奇紋迷陣錄公告\n牆是牆\n", None),
            ("a character Big5 lacks", "zh_Hant", "新奇紋迷陣錄公告\n墙是牆\n", "墙 has no Big5 form"),
        ]
        for what, lang, text, report in cases:
            with self.subTest(what):
                folder = self.tree.path("strings", lang)
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, "notice1.nvx"), "wb") as f:
                    f.write(text.encode("gbk"))
                code, out = self.run_here()
                shutil.rmtree(self.tree.path("tools"))
                shutil.rmtree(self.tree.path("strings"))
                if report is None:
                    self.assertEqual(code, 0, out)
                    self.assertIn("notice1.nvx: 0 problems", out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(report, out)

    def test_a_clean_catalogue(self):
        path = self.catalogue("en", [
            ("你来了 你走了", "You\u3000came You\u3000left", ""),
            ("第一行\\n第二行\\n", "Line\u3000one\\nLine two\\n", ""),
            ("长", "x" * 80, ""),
            ("宽", "wide", ""),
        ])
        code, out = self.run_here(path)
        self.assertEqual(code, 0, out)
        self.assertIn("0 problems", out)

    def test_what_it_reports(self):
        # (what, catalogue's language, the entries after the first, a piece
        # of the report)
        ok = [("第一行\\n第二行\\n", "one\\ntwo\\n", ""), ("长", "long", ""), ("宽", "wide", "")]
        story = "你来了 你走了"
        cases = [
            ("a message missing", "en", [(story, "You came", "")], "lacks the message"),
            ("one the template lacks", "en", [(story, "a b", "")] + ok + [("多余", "more", "")], "not in po/qiwen.pot"),
            ("untranslated", "en", [(story, "", "")] + ok, "untranslated"),
            ("fuzzy", "en", [(story, "a b", "#, fuzzy\n")] + ok, "fuzzy"),
            ("no GBK form", "en", [(story, "a b \U0001F600", "")] + ok, "has no GBK form"),
            ("no Big5 form, 繁體 only", "zh_Hant", [(story, "你來了 墙", "")] + ok, "墙 has no Big5 form"),
            ("a line break more", "en", [(story, "a b", ""), ("第一行\\n第二行\\n", "a\\nb\\nc\\n", "")] + ok[1:],
             "3 line breaks where the original has 2"),
            ("a typed blank more", "en", [(story, "You came here", "")] + ok,
             "blanks (the typewriter's line breaks)"),
            ("a typed stop", "en", [(story, "You*came", "")] + ok, "the typewriter's stops"),
            ("wider than 80 columns", "en", [(story, "a b", ""), ("长", "x" * 81, "")] + [ok[0], ok[2]],
             "line 1 is 81 columns wide"),
            ("a double-byte character counts two", "en", [(story, "a b", ""), ("长", "x" * 79 + "一", "")] + [ok[0], ok[2]],
             "line 1 is 81 columns wide"),
        ]
        for what, lang, entries, report in cases:
            with self.subTest(what):
                code, out = self.run_here(self.catalogue(lang, entries))
                shutil.rmtree(self.tree.path("tools"))
                self.assertEqual(code, 1, out)
                self.assertIn(report, out)


class CheckMarks(unittest.TestCase):
    """A pattern's {1}, {2}... (the platform's texts) in its translation."""
    SOURCE = 'void f() { t = tr("需要 {1} 列 x {2} 行,第{1}个"); }\n'
    catalogue = Check.catalogue
    run_here = Check.run_here

    def setUp(self):
        self.tree = Tree({"shell/a.cpp": self.SOURCE})
        self.assertEqual(self.tree.extract().returncode, 0)

    def tearDown(self):
        self.tree.close()

    def test_each_mark_kept_none_added(self):
        msgid = "需要 {1} 列 x {2} 行,第{1}个"
        # (what, translation, a piece of the report or None)
        cases = [
            ("kept, in another order, one once", "{2} rows by {1} columns", None),
            ("one lost", "{1} columns", "the marks {1} where the original has {1} {2}"),
            ("one added", "{1} x {2} x {3}", "the marks {1} {2} {3} where the original has {1} {2}"),
            ("none", "too small", "the marks none where the original has {1} {2}"),
        ]
        for what, text, report in cases:
            with self.subTest(what):
                code, out = self.run_here(self.catalogue("en", [(msgid, text, "")]))
                shutil.rmtree(self.tree.path("tools"))
                self.assertEqual(code, 0 if report is None else 1, out)
                if report:
                    self.assertIn(report, out)


@unittest.skipUnless(shutil.which("opencc"), "opencc is not installed")
class OpenccRerun(unittest.TestCase):
    def rerun(self, entries, *args):
        d = tempfile.mkdtemp()
        try:
            path = os.path.join(d, "zh_Hant.po")
            with open(path, "w", encoding="utf-8") as f:
                f.write(HEADER.format(lang="zh_Hant") + "".join(
                    "".join(f"# {c}\n" for c in comments) + f'msgid "{i}"\nmsgstr "{s}"\n\n'
                    for i, s, comments in entries))
            r = run("opencc_rerun.py", *args, path)
            return r.returncode, r.stdout, pofile.read(path)[1]
        finally:
            shutil.rmtree(d)

    def test_reports(self):
        # (what, entry, exit status, a piece of the report)
        cases = [
            ("as s2twp writes it", ("控制台", "控制檯", []), 0, "1 as s2twp writes them"),
            ("reviewed, and said so", ("控制台", "控制台", ["s2twp: 控制檯"]), 0, "reviewed: 檯→台"),
            ("reviewed without a word", ("控制台", "控制台", []), 1, "unmarked: s2twp writes 控制檯"),
            ("the comment no longer what s2twp writes", ("控制台", "控制台", ["s2twp: 主控台"]), 1, "stale"),
            ("a comment where none is needed", ("控制台", "控制檯", ["s2twp: 控制檯"]), 1, "needless"),
        ]
        for what, entry, status, report in cases:
            with self.subTest(what):
                code, out, _ = self.rerun([entry])
                self.assertEqual(code, status, out)
                self.assertIn(report, out)

    def test_fill_drafts_only_the_empty(self):
        code, out, entries = self.rerun([("软件", "", []), ("控制台", "控制台", ["s2twp: 控制檯"])], "--fill")
        self.assertEqual(code, 0, out)
        self.assertEqual([e.msgstr for e in entries], ["軟體", "控制台"])
        self.assertEqual(entries[1].translator, ["s2twp: 控制檯"])


if __name__ == "__main__":
    unittest.main()
