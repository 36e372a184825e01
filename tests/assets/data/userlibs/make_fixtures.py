#!/usr/bin/env python3
"""Writes the user-library archives the asset tests read. Run it here after a change."""
import struct, zipfile, zlib

def png(w=4, h=4, rgb=(200, 60, 60)):
    raw = b''.join(b'\x00' + bytes(rgb) * w for _ in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

LIB_ID = '11111111-2222-3333-4444-555555555555'
INDEX = ('<lib id="%s" name="Exported" description="" version="1">\n'
         '  <component id="C1" name="Blue+%%26+card" isdeleted="False" createtime="2020-01-02 03:04:05 " />\n'
         '</lib>\n' % LIB_ID)
COM = ('<ComponentLib version="5" minAllowVersion="4.3" platform="web" pageID="p" projectID="q">\n'
       '  <control type="Image" caption="Blue"><URL>%s</URL></control>\n</ComponentLib>\n')

def write(name, entries):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        for n, data in entries:
            z.writestr(n, data)

good = [('index.xml', INDEX), ('thumb.png', png()), ('C1.xml', COM % 'images\\P1.png'),
        ('thumbs/C1.png', png(rgb=(0, 0, 200))), ('images/P1.png', png(rgb=(0, 200, 0)))]
write('good.zvl', good)
write('noid.zvl', [('index.xml', '<lib id="nodash" name="x"/>'), ('thumb.png', png())])
write('nothumb.zvl', [e for e in good if e[0] != 'thumb.png'])
write('escape.zvl', good + [('../escaped.txt', 'outside')])
write('secret_url.zvl', [('index.xml', INDEX), ('thumb.png', png()), ('C1.xml', COM % '../../secret.png'),
                         ('thumbs/C1.png', png())])
OLD_INDEX = '<lib id="old" name="old" description="" version="1"/>'
OLD_COM = '<Component name="Old one" createDate="2017-06-29 14:05:09"><control type="Rect"/></Component>'
write('blank_type.zvb', [('zizaze.property', 'Name=x\r\nLibType=LtImage \r\n'), ('index.xml', OLD_INDEX),
                         ('C2.xml', OLD_COM)])
write('lower_type.zvb', [('zizaze.property', 'LibType=ltimage\r\n'), ('index.xml', OLD_INDEX), ('C2.xml', OLD_COM)])
write('template.zvb', [('zizaze.property', 'LibType=LtTemplete\r\n'), ('index.xml', OLD_INDEX),
                       ('T1.xml', '<Template name="Tpl" createDate=""><zizaze version="5" platform="web">'
                                  '<controls><control type="Rect"/><control type="Text"/></controls></zizaze></Template>')])
with open('truncated_index.xml', 'w') as f:
    f.write('<libs>\n  <lib id="AAAA-1" name="Tools" show="True"/>\n  <lib id="BBBB-2" na')
