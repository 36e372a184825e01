#!/usr/bin/env python3
"""Fails when two source files define a class of the same name in the same named scope.

All libraries link into one program: two classes of one name are one class to the linker,
which keeps one copy of their inline members (a destructor, say) and calls it for both, so
one of them is destroyed as the other. Classes in an anonymous namespace or inside a class
or function are the file's own and do not count.

Usage: class_names.py GROUP...  where a GROUP is folders linked into one program, joined by
commas ("src" or "tests/shell,tests/common"); exit 1 and a line per clash when any is found.
"""
import os
import re
import sys

TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<pre>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<word>[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)
  | (?P<punct>[{};()=<>,:])
  | (?P<other>\S)
''', re.S | re.M | re.X)

ATTRIBUTE_WORDS = {'final', 'alignas'}


def tokens(text):
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ('comment', 'string', 'pre'):
            continue
        value = m.group(kind)
        if kind == 'word':
            value = re.sub(r'\s+', '', value)
        yield kind, value


def definitions(text):
    """(qualified name, line) of each class defined in a named or the global namespace."""
    result = []
    # Each open brace: the kind of scope it opens and, for a namespace, its name.
    stack = []
    pending = None   # what the next '{' opens: ('namespace', name) or ('class', name)
    statement = []   # tokens since the last ';', '{' or '}'
    angle = 0
    for kind, value in tokens(text):
        if value == '{':
            if pending is None:
                stack.append(('other', None))
            else:
                stack.append(pending)
                if pending[0] == 'class' and all(k == 'namespace' and n for k, n in stack[:-1]):
                    names = [n for k, n in stack[:-1]]
                    result.append('::'.join(names + [pending[1]]))
            pending = None
            statement = []
            angle = 0
            continue
        if value == '}':
            if stack:
                stack.pop()
            pending = None
            statement = []
            continue
        if value == ';':
            pending = None
            statement = []
            angle = 0
            continue
        statement.append(value)
        if value == '<':
            angle += 1
        elif value == '>':
            angle = max(0, angle - 1)
        if statement[0] == 'namespace':
            # "namespace {" is the file's own; "namespace a::b {" is named.
            if len(statement) == 1:
                pending = ('namespace', '')
            elif len(statement) == 2 and kind == 'word':
                pending = ('namespace', value)
            continue
        if pending is not None or angle:
            continue
        # "class X {", "struct X : base {", "class EXPORT X final {", but not "enum class X {"
        # nor a template's parameter ("template <class T>").
        if len(statement) >= 2 and statement[-2] in ('class', 'struct', 'union') and kind == 'word' \
                and value not in ATTRIBUTE_WORDS:
            before = statement[:-2]
            if before and before[-1] == 'enum':
                continue
            if 'template' in before and '<' in before and '>' not in before:
                continue
            pending = ('class', value)
    return result


def clashes_in(folders):
    seen = {}
    clashes = []
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(('.h', '.hpp', '.cpp')):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for qualified in definitions(text):
                    first = seen.setdefault(qualified, path)
                    # A header and its own source file may share a definition's name only by
                    # defining a member of it ("struct A::B {"), which names it in full.
                    if first != path and os.path.splitext(first)[0] != os.path.splitext(path)[0]:
                        clashes.append(f'{qualified}: {first} and {path}')
    return clashes


def main(groups):
    clashes = [c for g in groups for c in clashes_in(g.split(','))]
    for c in clashes:
        print(c)
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
