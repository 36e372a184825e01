#!/usr/bin/env python3
"""Writes the hand-made package "nav" the browser player's tests open: the page
documents as the program stores them, and the pictures and their description
as the exporter lays them out under render/. Run again after changing it."""
import json, os, subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'nav')
A = 'C8300000-0000-4000-8000-00000000000A'
B = 'C8300000-0000-4000-8000-00000000000B'
MISSING = 'C8300000-0000-4000-8000-0000000000FF'

# id, x, y, w, h, colour, visible, parent
A_ENTRIES = [
    ('GO', 10, 10, 80, 30, '#2060C0', True, ''),
    ('MOVE', 100, 10, 80, 30, '#20A040', True, ''),
    ('BOX', 10, 60, 40, 40, '#F08020', True, ''),
    ('HIDE', 100, 60, 40, 20, '#606060', True, ''),
    ('SHOW', 150, 60, 40, 20, '#A0A0A0', True, ''),
    ('STACK', 10, 160, 120, 60, '#C0C0C0', True, ''),
    ('P1', 10, 160, 120, 60, '#D02020', True, 'STACK'),
    ('P2', 10, 160, 120, 60, '#7020A0', False, 'STACK'),
    ('SW', 140, 160, 50, 30, '#208080', True, ''),
    ('SW5', 140, 195, 50, 25, '#80A0A0', True, ''),
    ('SPIN', 10, 230, 80, 30, '#A08020', True, ''),
    ('BOX2', 100, 230, 40, 40, '#20C0C0', True, ''),
    ('SPIN2', 150, 230, 40, 30, '#C0A060', True, ''),
    ('MISS', 10, 270, 60, 25, '#602020', True, ''),
    ('ADDR', 80, 270, 50, 25, '#206020', True, ''),
    ('JS', 140, 270, 50, 25, '#202060', True, ''),
    ('BK', 150, 90, 40, 20, '#408040', True, ''),
    ('SEQ', 60, 110, 40, 20, '#804080', True, ''),
    ('BOX3', 100, 110, 20, 20, '#E0E020', True, ''),
    ('STOP', 60, 135, 40, 20, '#800000', True, ''),
    ('NOTE', 10, 135, 40, 20, '#FFF080', True, ''),
    ('COLOR', 60, 85, 30, 20, '#4080FF', True, ''),
    ('SWATCH', 105, 135, 30, 20, '#FF8080', True, ''),
]
# Looks the exporter renders for commands: entry -> (command key, colour).
LOOKS = {'SWATCH': [('COLOR/0/0/0/0', '#00FF00')]}
COMMENTS = {'NOTE'}
B_ENTRIES = [('BACK', 10, 10, 80, 30, '#C02060', True, ''), ('LOADER', 100, 60, 40, 40, '#40C040', True, '')]


def param(name, value, kind):
    return f'<param name="{name}" value="{value}" varType="{kind}" description=""/>'


def ani(kind=1, ms=200, out=False, loop=False, delay=0):
    return (param('AniInterpolation', kind, 3) + param('AniDuration', ms, 3) + param('AniAutoReverse', 'False', 11) +
            param('AniLoop', 'True' if loop else 'False', 11) + param('AniInterpolationTypeOut', 'True' if out else 'False', 11) +
            param('Delay', delay, 3))


def interaction(targets, event='atClick', exec_mode='emParallel', recovery=False):
    """targets: (target ID, command name, params) or (target ID, [(command name, params), ...])."""
    ts = ''
    for t in targets:
        cmds = [(t[1], t[2])] if len(t) == 3 else t[1]
        body = ''.join(f'<command name="{c}" isChecked="True" descrition="">{p}</command>' for c, p in cmds)
        ts += (f'<target targetID="{t[0]}" isChecked="True" isAutoRecovery="{"True" if recovery else "False"}" '
               f'isLoop="False" execMode="emSequence">{body}</target>')
    return ('<interactiveData><entry title="Tap"><area shape="0" alt="" ID="{E1}" coords="(0,0,200,200)"/><events title="">'
            f'<event eventType="{event}" isChecked="True"><behaviour title="" isChecked="True" isWait="False" isLoop="False" '
            f'execMode="{exec_mode}">{ts}</behaviour></event></events></entry></interactiveData>')


def links(target, animate='AmNone', ms=500):
    return (f'<links eventType="AtClick" animate="{animate}" animateAutoDelay="0" animateDuration="{ms}">'
            f'<link targetPageID="{target}" linkType="ltPageLink" isApplyIncludePage="False" title="Go">'
            '<area shape="0" alt="" ID="{L1}" coords="(0,0,200,200)"/></link></links>')


A_PROPS = {
    'GO': links(B, 'AmPushLeft', 300),
    'MOVE': interaction([('BOX', 'Move', ani(3, 400, out=True) + param('MoveMode', 0, 3) + param('ValueFromCurrent', 'True', 11) +
                          param('ByX', 60, 3) + param('ByY', 0, 3))]),
    'HIDE': interaction([('BOX', 'Change Visibility', ani(0) + param('Value', 1, 3))]),
    'SHOW': interaction([('BOX', 'Change Visibility', ani(0) + param('Value', 0, 3))]),
    'SW': interaction([('STACK', 'Switch Stack Panel', ani(0) + param('SelecedIndex', 1, 3))]),
    'SW5': interaction([('STACK', 'Switch Stack Panel', ani(0) + param('SelecedIndex', 5, 3))]),
    'SPIN': interaction([('BOX2', 'Move', ani(1, 300, loop=True) + param('MoveMode', 0, 3) + param('ValueFromCurrent', 'True', 11) +
                          param('ByX', 40, 3) + param('ByY', 0, 3))]),
    'SPIN2': interaction([('BOX2', 'Move', ani(1, 100) + param('MoveMode', 0, 3) + param('ByX', 0, 3) + param('ByY', 20, 3))]),
    'MISS': links(MISSING),
    'ADDR': '<externalURL>https%3A%2F%2Fexample.invalid%2Fdocs</externalURL>',
    'JS': '<externalURL>javascript%3Aalert(1)</externalURL>',
    'BK': links('command:back', 'AmPushRight', 300),
    'SEQ': interaction([('BOX3', [('Move', ani(1, 100, delay=100) + param('MoveMode', 0, 3) + param('ByX', 20, 3) + param('ByY', 0, 3)),
                                  ('Move', ani(1, 100, delay=200) + param('MoveMode', 0, 3) + param('ByX', 0, 3) + param('ByY', 20, 3))])],
                       recovery=True),
    'STOP': interaction([('BOX2', 'Terminate', '')]),
    'COLOR': interaction([('SWATCH', 'Set Color', ani(0) + param('FromValue', 4294934656, 20) + param('ToValue', 4278255360, 20))],
                         recovery=True),
}
B_PROPS = {
    'BACK': links('command:back', 'AmPushRight', 300),
    'LOADER': interaction([('LOADER', 'Move', ani(1, 200) + param('MoveMode', 0, 3) + param('ByX', 0, 3) + param('ByY', 50, 3))],
                          event='atLoad'),
}
REMARK = '<remarkText><![CDATA[<]]><![CDATA[/script><script>window.zvInjected=1<]]><![CDATA[/script>]]></remarkText>'


def page_xml(pid, entries, props, extra=''):
    def control(e, children=''):
        cid, x, y, w, h, _, visible, parent = e
        px, py = 0, 0
        if parent:
            pe = next(p for p in entries if p[0] == parent)
            px, py = pe[1], pe[2]
        inner = props.get(cid, '') + (REMARK if cid == 'BOX' or cid == 'BACK' else '')
        group = f'<groupChildrenDescriptors>{children}</groupChildrenDescriptors>' if children else ''
        comment = ' isCommentCom="True"' if cid in COMMENTS else ''
        return (f'<control controlID="{cid}" controlTypeID="{"StackPanel" if cid == "STACK" else "Rectangle"}" '
                f'isShow="{"True" if visible else "False"}" x="{x - px}" y="{y - py}" w="{w}" h="{h}" zOrder="0">'
                f'<controlProperties><basic opacity="1"{comment}/>{inner}{group}</controlProperties></control>')
    top = []
    for e in entries:
        if e[7]:
            continue
        kids = ''.join(control(k) for k in entries if k[7] == e[0])
        top.append(control(e, kids))
    return (f'<zizaze version="4.6" minAllowVersion="4.6" ID="{pid}" screenOrientation="MoPortrait">\n  <controls>'
            + ''.join(top) + f'</controls>\n  <param/>{extra}\n</zizaze>\n')


def magick(*args):
    subprocess.run(['convert', *args], check=True)


def render(pid, entries, background, label):
    os.makedirs(os.path.join(OUT, 'render', pid), exist_ok=True)
    whole = os.path.join(OUT, 'whole', f'{pid}.png')
    os.makedirs(os.path.dirname(whole), exist_ok=True)
    draw = []
    for cid, x, y, w, h, colour, visible, _ in entries:
        if visible and cid not in COMMENTS:
            draw += ['-fill', colour, '-draw', f'rectangle {x},{y} {x + w - 1},{y + h - 1}']
    magick('-size', '200x300', f'xc:{background}', '-fill', '#FFFFFF', '-draw', f'rectangle 150,120 190,150',
           '-fill', label, '-draw', 'rectangle 0,290 199,299', *draw, '-strip', f'PNG24:{whole}')
    blank = []
    for cid, x, y, w, h, *_ in entries:
        blank += ['-fill', background, '-draw', f'rectangle {x},{y} {x + w - 1},{y + h - 1}']
    magick('-size', '200x300', f'xc:{background}', '-fill', '#FFFFFF', '-draw', f'rectangle 150,120 190,150',
           '-fill', label, '-draw', 'rectangle 0,290 199,299', *blank, '-strip', f'PNG24:{os.path.join(OUT, "render", pid + ".png")}')
    out = []
    for z, (cid, x, y, w, h, colour, visible, parent) in enumerate(entries):
        magick('-size', f'{w}x{h}', f'xc:{colour}', '-strip', f'PNG24:{os.path.join(OUT, "render", pid, cid + ".png")}')
        looks = []
        for n, (key, look_colour) in enumerate(LOOKS.get(cid, [])):
            picture = f'render/{pid}/{cid}-look{n}.png'
            magick('-size', f'{w}x{h}', f'xc:{look_colour}', '-strip', f'PNG24:{os.path.join(OUT, picture)}')
            looks.append({'command': key, 'picture': picture, 'x': x, 'y': y, 'w': w, 'h': h})
        out.append({'id': cid, 'parent': parent, 'x': x, 'y': y, 'w': w, 'h': h, 'z': z, 'visible': visible,
                    'picture': f'render/{pid}/{cid}.png', 'looks': looks})
    doc = {'version': 1, 'page': pid, 'width': 200, 'height': 300, 'scale': 1, 'offset': {'x': 0, 'y': 0},
           'picture': f'render/{pid}.png', 'entries': out}
    with open(os.path.join(OUT, 'render', f'{pid}.js'), 'w') as f:
        f.write(f"(window.zvRender = window.zvRender || {{}})['{pid}'] = {json.dumps(doc)};\n")


def main():
    os.makedirs(os.path.join(OUT, 'app'), exist_ok=True)
    project = (f'<project version="2.4" name="&lt;b&gt;x" ID="C8300000-0000-4000-8000-0000000000AA">\n  <params>\n'
               '    <projectParam version="2.4" minAllowVersion="2.4" platform="MtMobile" pageSize="(200,300)" '
               'screenOrientation="MoPortrait"/>\n  </params>\n  <pages>\n'
               f'    <page name="Home &lt;i&gt;" ID="{A}" isfolder="False"/>\n'
               '    <page name="Folder" ID="C8300000-0000-4000-8000-0000000000F1" isfolder="True">\n'
               f'      <page name="Second" ID="{B}" isfolder="False"/>\n    </page>\n  </pages>\n</project>\n')
    docs = [('ZBX/' + A + '.zbx', page_xml(A, A_ENTRIES, A_PROPS)),
            ('ZBX/' + B + '.zbx', page_xml(B, B_ENTRIES, B_PROPS)),
            ('Main.zvk', project)]
    with open(os.path.join(OUT, 'entries.txt'), 'w') as f:
        for name, text in docs:
            path = os.path.join(OUT, 'app', name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as d:
                d.write(text)
            f.write(name + '\n')
    render(A, A_ENTRIES, '#F8F8F0', '#404040')
    render(B, B_ENTRIES, '#E0F0FF', '#204080')
    # The device shell: the page shows inside it at (20, 40).
    magick('-size', '240x380', 'xc:#303030', '-strip', f'PNG24:{os.path.join(OUT, "render", "shell.png")}')
    with open(os.path.join(OUT, 'render', 'shell.js'), 'w') as f:
        shell = {'picture': 'render/shell.png', 'screen': {'x': 20, 'y': 40, 'w': 200, 'h': 300}}
        f.write(f'window.zvShell = {json.dumps(shell)};\n')


main()
