"""Checks the hand-written pinyin search texts of the catalogue against the
Chinese titles, so that a typo does not silently break the quick search.

A search text passes when it splits into one piece per title character:
a Chinese character gives one valid toneless syllable that starts with the
character's initial from the GetPinyinInitials table (any valid syllable
where that table has no letter for it); a Latin letter or digit gives
itself, lower-cased; anything else (blanks, brackets) gives nothing.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pinyin"))
import gen_pinyin_table  # noqa: E402

MESSAGES = os.path.join(HERE, "..", "language", "messages.tsv")

# Every toneless Mandarin syllable ("v" stands for u-umlaut).
SYLLABLES = frozenset("""
a ai an ang ao e ei en eng er o ou
ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu
pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu
ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu
fa fan fang fei fen feng fo fou fu
da dai dan dang dao de dei den deng di dia dian diao die ding diu dong dou du duan dui dun duo
ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo
na nai nan nang nao ne nei nen neng ni nian niang niao nie nin ning niu nong nou nu nuan nuo nv nve
la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu long lou lu luan lun luo lv lve
ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo
ka kai kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo
ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo
ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun
qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun
xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun
zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo
cha chai chan chang chao che chen cheng chi chong chou chu chua chuai chuan chuang chui chun chuo
sha shai shan shang shao she shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo
ran rang rao re ren reng ri rong rou ru ruan rui run ruo
za zai zan zang zao ze zei zen zeng zi zong zou zu zuan zui zun zuo
ca cai can cang cao ce cen ceng ci cong cou cu cuan cui cun cuo
sa sai san sang sao se sen seng si song sou su suan sui sun suo
ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun
wa wai wan wang wei wen weng wo wu
""".split())

# Characters the initials table files under another reading than the one
# they have in the titles; the search text must then give exactly this one.
READINGS = {"行": "hang", "弹": "tan"}


def initials_table():
    """Character -> lower-case initial, as GetPinyinInitials gives it."""
    return {chr(cp): letter.lower() for cp, letter in gen_pinyin_table.table()}


def chinese_titles(path=MESSAGES):
    """Message key -> Simplified Chinese text of every "ComTitle…" message."""
    titles = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 3 and cols[0].startswith("ComTitle"):
                titles[cols[0]] = cols[2]
    return titles


def title_key(kind_id):
    return "ComTitle" + kind_id.replace("(", "").replace(")", "").replace(" ", "")


def is_han(ch):
    return "\u3400" <= ch <= "\u9fff"


def matches(title, text, initials):
    """True when text spells title as described above."""
    units = [c for c in title if is_han(c) or (c.isascii() and c.isalnum())]

    def rest(i, pos):
        if i == len(units):
            return pos == len(text)
        c = units[i]
        if not is_han(c):
            return text.startswith(c.lower(), pos) and rest(i + 1, pos + 1)
        for end in range(pos + 1, min(pos + 6, len(text)) + 1):
            syl = text[pos:end]
            if syl not in SYLLABLES:
                continue
            if c in READINGS:
                if syl != READINGS[c]:
                    continue
            elif c in initials and not syl.startswith(initials[c]):
                continue
            if rest(i + 1, end):
                return True
        return False

    return rest(0, 0)


def problems(rows, titles, initials):
    """One line per kind whose search text does not fit its Chinese title."""
    out = []
    for r in rows:
        title = titles.get(title_key(r["id"]))
        text = r.get("search") or ""
        if title is None or not any(is_han(c) for c in title):
            continue
        if not text:
            out.append(f"{r['id']}: no search text for {title!r}")
        elif text != text.lower() or not text.isascii() or not text.isalnum():
            out.append(f"{r['id']}: search text {text!r} is not lower-case letters and digits")
        elif not matches(title, text, initials):
            out.append(f"{r['id']}: search text {text!r} does not spell {title!r}")
    return out
