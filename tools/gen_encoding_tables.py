#!/usr/bin/env python3
"""Generates the conversion tables of the encoding registry and their reference dumps.

    tools/gen_encoding_tables.py [--check]

Writes src/platform/textencoding_tables.cpp (compact tables compiled into the library) and
tests/engine/data/encodings/<Member>.txt (one dump per table-served member, the decoding of
every valid byte and lead/trail pair, read by the tests). With --check, writes nothing and
fails when a committed file differs from what the references give today.

References, used here only (the program never needs Python or Perl):
  Python's codecs (Microsoft DOS and Windows code pages, ISO 8859, KOI8-R, Apple's Mac
  tables, Johab), Perl's Encode (the Apple tables Python lacks) and ICU 72 through ctypes
  (IBM 851 and the GBK dump; GBK itself is served by ICU at run time).
"""
import codecs
import ctypes
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_CPP = os.path.join(ROOT, 'src', 'platform', 'textencoding_tables.cpp')
OUT_REF = os.path.join(ROOT, 'tests', 'engine', 'data', 'encodings')

# Table-served members: (member name, kind, reference). kind: 'sb' single-byte, 'db' double-byte.
MEMBERS = [
    ('DOSArabic', 'sb', 'py:cp864'),
    ('DOSBalticRim', 'sb', 'py:cp775'),
    ('DOSCanadianFrench', 'sb', 'py:cp863'),
    ('DOSCyrillic', 'sb', 'py:cp855'),
    ('DOSGreek', 'sb', 'py:cp737'),
    ('DOSGreek1', 'sb', 'icu:ibm-851'),
    ('DOSGreek2', 'sb', 'py:cp869'),
    ('DOSHebrew', 'sb', 'py:cp862'),
    ('DOSIcelandic', 'sb', 'py:cp861'),
    ('DOSLatin1', 'sb', 'py:cp850'),
    ('DOSLatin2', 'sb', 'py:cp852'),
    ('DOSLatinUS', 'sb', 'py:cp437'),
    ('DOSNordic', 'sb', 'py:cp865'),
    ('DOSPortuguese', 'sb', 'py:cp860'),
    ('DOSRussian', 'sb', 'py:cp866'),
    ('DOSTurkish', 'sb', 'py:cp857'),
    ('ISOLatin1', 'sb', 'py:iso8859_1'),
    ('ISOLatin2', 'sb', 'py:iso8859_2'),
    ('ISOLatin3', 'sb', 'py:iso8859_3'),
    ('ISOLatin4', 'sb', 'py:iso8859_4'),
    ('ISOLatin5', 'sb', 'py:iso8859_9'),
    ('ISOLatin6', 'sb', 'py:iso8859_10'),
    ('ISOLatin7', 'sb', 'py:iso8859_13'),
    ('ISOLatin8', 'sb', 'py:iso8859_14'),
    ('ISOLatin9', 'sb', 'py:iso8859_15'),
    ('ISOLatinArabic', 'sb', 'py:iso8859_6'),
    ('ISOLatinCyrillic', 'sb', 'py:iso8859_5'),
    ('ISOLatinGreek', 'sb', 'py:iso8859_7'),
    ('ISOLatinHebrew', 'sb', 'py:iso8859_8'),
    ('KOI8_R', 'sb', 'py:koi8_r'),
    ('MacArabic', 'sb', 'py:mac_arabic'),
    ('MacCentralEurRoman', 'sb', 'py:mac_latin2'),
    ('MacChineseSimp', 'db', 'perl:MacChineseSimp'),
    ('MacChineseTrad', 'db', 'perl:MacChineseTrad'),
    ('MacCroatian', 'sb', 'py:mac_croatian'),
    ('MacCyrillic', 'sb', 'py:mac_cyrillic'),
    ('MacDingbats', 'sb', 'perl:MacDingbats'),
    ('MacGreek', 'sb', 'py:mac_greek'),
    ('MacHebrew', 'sb', 'perl:MacHebrew'),
    ('MacIcelandic', 'sb', 'py:mac_iceland'),
    ('MacJapanese', 'db', 'perl:MacJapanese'),
    ('MacKorean', 'db', 'perl:MacKorean'),
    ('MacRoman', 'sb', 'py:mac_roman'),
    ('MacRomanian', 'sb', 'py:mac_romanian'),
    ('MacSymbol', 'sb', 'perl:MacSymbol'),
    ('MacThai', 'sb', 'perl:MacThai'),
    ('MacTurkish', 'sb', 'py:mac_turkish'),
    ('WindowsANSI', 'sb', 'py:cp1252'),
    ('WindowsArabic', 'sb', 'py:cp1256'),
    ('WindowsBalticRim', 'sb', 'py:cp1257'),
    ('WindowsCyrillic', 'sb', 'py:cp1251'),
    ('WindowsGreek', 'sb', 'py:cp1253'),
    ('WindowsHebrew', 'sb', 'py:cp1255'),
    ('WindowsKoreanJohab', 'db', 'py:johab'),
    ('WindowsLatin1', 'sb', 'py:cp1252'),
    ('WindowsLatin2', 'sb', 'py:cp1250'),
    ('WindowsLatin5', 'sb', 'py:cp1254'),
    ('WindowsVietnamese', 'sb', 'py:cp1258'),
]
# Served by ICU at run time; only the reference dump is generated.
ICU_DUMPS = [('DOSChineseSimplif', 'icu:windows-936-2000')]

INVALID, LEAD, SEQ_BASE = 0xFFFE, 0xFFFF, 0xD800
# Members whose tables have right-to-left twins of ASCII characters (see adjust).
RIGHT_TO_LEFT_TWINS = ('MacArabic', 'MacHebrew')
RLO, PDF = '\u202E', '\u202C'


# ---- References ---------------------------------------------------------------------------

class Icu:
    def __init__(self):
        lib = ctypes.CDLL('libicuuc.so.72')
        f = lambda n: getattr(lib, n + '_72')
        self.open = f('ucnv_open')
        self.open.restype = ctypes.c_void_p
        self.open.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        self.to = f('ucnv_toUChars')
        self.to.restype = ctypes.c_int32
        self.to.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p,
                            ctypes.c_int32, ctypes.POINTER(ctypes.c_int)]
        self.setcb = f('ucnv_setToUCallBack')
        self.setcb.argtypes = [ctypes.c_void_p] * 5 + [ctypes.POINTER(ctypes.c_int)]
        self.stop = ctypes.cast(f('UCNV_TO_U_CALLBACK_STOP'), ctypes.c_void_p).value
        self.buf = (ctypes.c_uint16 * 16)()

    def decoder(self, name):
        err = ctypes.c_int(0)
        cnv = self.open(name.encode(), ctypes.byref(err))
        assert err.value <= 0 and cnv, name
        self.setcb(cnv, self.stop, None, None, None, ctypes.byref(err))
        assert err.value <= 0

        def dec(b):
            e = ctypes.c_int(0)
            n = self.to(cnv, self.buf, 16, b, len(b), ctypes.byref(e))
            if e.value > 0 or n == 0:
                return None
            return ''.join(chr(self.buf[i]) for i in range(n))
        return dec


def py_decoder(name):
    def dec(b):
        try:
            s = b.decode(name)
        except UnicodeDecodeError:
            return None
        return s or None
    return dec


PERL_DUMP = r'''
use Encode;
my $e = find_encoding($ARGV[0]) or die "no $ARGV[0]";
binmode STDOUT;
sub d { my $s = eval { $e->decode($_[0], Encode::FB_CROAK) }; return (defined $s && length $s) ? $s : undef; }
for my $b (0..255) { my $s = d(chr $b); print sprintf("%02X", $b), "\t", join(' ', map { sprintf "%04X", ord } split //, $s), "\n" if defined $s; }
if ($ARGV[1]) {
  for my $l (0x80..0xFF) { next if defined d(chr $l);
    for my $t (0..255) { my $s = d(chr($l).chr($t)); print sprintf("%02X%02X", $l, $t), "\t", join(' ', map { sprintf "%04X", ord } split //, $s), "\n" if defined $s; } }
}
'''


def perl_table(name, double):
    out = subprocess.run(['perl', '-e', PERL_DUMP, name, '1' if double else ''], check=True,
                         capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        k, v = line.split('\t')
        table[bytes.fromhex(k)] = ''.join(chr(int(x, 16)) for x in v.split())
    return table


def table_from_decoder(dec, double):
    table = {}
    for b in range(256):
        s = dec(bytes([b]))
        if s is not None:
            table[bytes([b])] = s
    if double:
        for lead in range(0x80, 0x100):
            if bytes([lead]) in table:
                continue
            for t in range(256):
                s = dec(bytes([lead, t]))
                if s is not None and len(s) >= 1:
                    table[bytes([lead, t])] = s
    return table


def reference(ref, double, icu):
    kind, name = ref.split(':', 1)
    if kind == 'py':
        codecs.lookup(name)
        return table_from_decoder(py_decoder(name), double)
    if kind == 'perl':
        return perl_table(name, double)
    if kind == 'icu':
        return table_from_decoder(icu.decoder(name), double)
    raise ValueError(ref)


def adjust(member, table):
    """The registry's decisions on top of the references (see the registry's rules)."""
    if member == 'DOSGreek1':
        for b in (0x1A, 0x1C, 0x7F):  # ICU keeps IBM's rotated control codes; Microsoft's don't
            table[bytes([b])] = chr(b)
    if member.startswith('Mac'):
        for b in range(0x80):  # bytes 00-7F a Mac reference leaves undefined map as ASCII
            table.setdefault(bytes([b]), chr(b))
    if member in RIGHT_TO_LEFT_TWINS:
        # Apple marks these bytes as the right-to-left forms of ASCII characters; the
        # references give the bare character, which the ASCII byte already stands for. Read
        # as the character inside a right-to-left override, each byte keeps its own text and
        # is written back as itself.
        for b in range(0x80, 0x100):
            s = table.get(bytes([b]))
            if s is not None and len(s) == 1 and ord(s) < 0x80:
                table[bytes([b])] = RLO + s + PDF
    return table


# ---- Checks -------------------------------------------------------------------------------

def check(member, table, double):
    for k, s in table.items():
        assert all(ord(c) <= 0xFFFF and not (0xD800 <= ord(c) <= 0xDFFF) for c in s), (member, k, s)
        assert all(ord(c) not in (INVALID, LEAD) for c in s), (member, k)
        if len(k) == 2:
            assert bytes(k[:1]) not in table, (member, 'lead is also a single', k)
    if not double:
        assert all(len(k) == 1 for k in table), member


def preferences(member, ref, table):
    """For a text that several byte strings decode to, the one the encoder writes: the ASCII
    byte when there is one, else the reference encoder's choice, else the lowest."""
    by_text = {}
    for k in sorted(table, key=lambda k: (len(k), k)):
        by_text.setdefault(table[k], []).append(k)
    kind, name = ref.split(':', 1)
    prefer = {}
    for text, keys in by_text.items():
        if len(keys) < 2:
            continue
        ascii_keys = [k for k in keys if len(k) == 1 and k[0] < 0x80 and text == chr(k[0])]
        if ascii_keys:
            choice = ascii_keys[0]
        elif kind == 'py' and text.encode(name) in keys:
            choice = text.encode(name)
        else:
            raise SystemExit('%s: no rule for the encoding of %r' % (member, text))
        prefer[text] = choice
    return prefer


# ---- Output -------------------------------------------------------------------------------

def dump_text(member, ref, table, prefer):
    lines = ['# %s: the decoding of every valid byte (and lead/trail pair); any other is invalid.' % member,
             '# Where several decode to the same text, * marks the one the encoder writes.',
             '# Generated by tools/gen_encoding_tables.py from %s.' % ref]
    for k in sorted(table, key=lambda k: (len(k), k)):
        mark = '\t*' if prefer.get(table[k]) == k else ''
        lines.append('%s\t%s%s' % (k.hex().upper(), ' '.join('%04X' % ord(c) for c in table[k]), mark))
    return '\n'.join(lines) + '\n'


def c_array(ctype, name, values, per_line=16, fmt='0x%04X'):
    rows = []
    for i in range(0, len(values), per_line):
        rows.append('    ' + ', '.join(fmt % v for v in values[i:i + per_line]) + ',')
    return 'static const %s %s[%d] = {\n%s\n};\n' % (ctype, name, len(values), '\n'.join(rows))


def cpp_for(member, table, double, prefer):
    ident = member
    seqs = []
    seq_index = {}

    def unit(s):
        if len(s) == 1:
            return ord(s)
        if s not in seq_index:
            seq_index[s] = len(seqs)
            seqs.append(s)
        idx = seq_index[s]
        assert idx < 0x800
        return SEQ_BASE + idx

    singles = [INVALID] * 256
    leads = sorted({k[0] for k in table if len(k) == 2})
    for l in leads:
        singles[l] = LEAD
    for k, s in table.items():
        if len(k) == 1:
            singles[k[0]] = unit(s)
    pairs = []
    for l in leads:
        block = [INVALID] * 256
        for t in range(256):
            s = table.get(bytes([l, t]))
            if s is not None:
                block[t] = unit(s)
        pairs.extend(block)
    seq_data = []
    seq_off = []
    for s in seqs:
        seq_off.append(len(seq_data))
        seq_data.append(len(s))
        seq_data.extend(ord(c) for c in s)
    out = [c_array('char16_t', ident + '_singles', singles)]
    if double:
        out.append(c_array('char16_t', ident + '_pairs', pairs))
        lead_index = [0] * 256
        for i, l in enumerate(leads):
            lead_index[l] = i + 1
        out.append(c_array('unsigned char', ident + '_leads', lead_index, 32, '%d'))
    if seqs:
        out.append(c_array('char16_t', ident + '_seq', seq_data))
        out.append(c_array('unsigned short', ident + '_seqoff', seq_off, 16, '%d'))
    # Only the choices the encoder would not make by itself (it takes the lowest).
    lowest = {}
    for k in sorted(table, key=lambda k: (len(k), k)):
        lowest.setdefault(table[k], k)
    overrides = sorted(int.from_bytes(k, 'big') for t, k in prefer.items() if lowest[t] != k)
    if overrides:
        out.append(c_array('unsigned short', ident + '_prefer', overrides))
    entry = '    {"%s", %s_singles, %s, %s, %s, %s, %d, %s, %d},' % (
        member, ident,
        ident + '_pairs' if double else 'nullptr',
        ident + '_leads' if double else 'nullptr',
        ident + '_seq' if seqs else 'nullptr',
        ident + '_seqoff' if seqs else 'nullptr',
        len(seqs),
        ident + '_prefer' if overrides else 'nullptr',
        len(overrides))
    return ''.join(out), entry


HEADER = '''// Generated by tools/gen_encoding_tables.py: do not edit. The conversion tables of the
// members of the registry that ICU does not serve, one per member (see textencoding_tables.h).
#include "platform/textencoding_tables.h"

namespace EncTables {
namespace {

'''


def main():
    check_only = '--check' in sys.argv
    icu = Icu()
    files = {}
    bodies, entries = [], []
    for member, kind, ref in MEMBERS:
        double = kind == 'db'
        table = adjust(member, reference(ref, double, icu))
        check(member, table, double)
        prefer = preferences(member, ref, table)
        files[os.path.join(OUT_REF, member + '.txt')] = dump_text(member, ref, table, prefer)
        body, entry = cpp_for(member, table, double, prefer)
        bodies.append(body)
        entries.append(entry)
    for member, ref in ICU_DUMPS:
        table = reference(ref, True, icu)
        check(member, table, True)
        files[os.path.join(OUT_REF, member + '.txt')] = dump_text(member, ref, table, preferences(member, ref, table))
    cpp = HEADER + '\n'.join(bodies) + '\n}  // namespace\n\nconst Table kTables[] = {\n' + \
        '\n'.join(entries) + '\n};\nconst int kTableCount = %d;\n\n}  // namespace EncTables\n' % len(entries)
    files[OUT_CPP] = cpp
    stale = []
    for path, text in files.items():
        old = open(path, encoding='utf-8').read() if os.path.exists(path) else None
        if old != text:
            stale.append(path)
            if not check_only:
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
    if check_only and stale:
        print('out of date:\n  ' + '\n  '.join(stale))
        return 1
    print('%d files %s' % (len(stale), 'out of date' if check_only else 'written'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
