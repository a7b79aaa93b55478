#!/usr/bin/env python3
"""Writes the files of the Korvane sample release into release/files/.

Everything here is a stand-in of our own: the fourteen warning texts the setup
program shows for an existing installation, small text files for the data and
help files, tiny ZIP archives, and tiny DOS programs that only say what they stand
for. The logo comes from logo/make_logo.py; KV.EXE and KVUPD.EXE are built from
tools/standins/. The output is committed, so a build needs no Python.

Usage: make_files.py [DIR]   (default: files/ beside this script)
"""
import io
import os
import struct
import sys
import textwrap
import zipfile

CRLF = "\r\n"
MAX_COLUMNS = 72

# Warning number: (first word, text, empty lines at the end).
WARNINGS = {
    1: ("WARNING", "WSLOADER.EXE was found in the installation directory. It belongs "
        "to an earlier release and is no longer used, so it should be removed. The "
        "wizard can remove it for you automatically.", 0),
    2: ("WARNING", "NTWSOCK.DLL was found in the installation directory. It belongs "
        "to an earlier release and is no longer used, so it should be removed. The "
        "wizard can remove it for you automatically.", 0),
    3: ("WARNING", "WSOCKSQB.VXD was found in the installation directory. It belongs "
        "to an earlier release and is no longer used, so it should be removed. The "
        "wizard can remove it for you automatically.", 0),
    4: ("WARNING", "COMM.CFG was found. This file is obsolete: the dial-up modem "
        "settings are now kept in one COMM file per line, with the line number as "
        "the extension (COMM.1 for line 1, COMM.2 for line 2 and so on). The wizard "
        "can remove COMM.CFG for you automatically.", 1),
    7: ("NOTE", "Areafix security control files were found. The security limits "
        "they set stay in effect after the upgrade.", 0),
    9: ("NOTE", "RURIDE.NLG was found. This semaphore file switches off the logging "
        "of RURIDE. Erasing it is recommended until this release has been fully "
        "tested on your system. The wizard will not remove it.", 0),
    11: ("WARNING", "The wizard was unable to open KORVANE.PRM to migrate your "
         "settings. The upgrade can go on, but your settings will not be kept. To "
         "migrate them, unzip an old configuration file from the KVCONFIG.ZIP backup "
         "archive and update the configuration with the command KV IMPORT.", 1),
    12: ("WARNING", "You are upgrading from the earlier 1.xx series of Korvane, "
         "written by its first author, Edda Lindqvar. There have been major changes since then. "
         "You are strongly advised not to go on before you have read the whole of "
         "the release notes and the history file.", 1),
    13: ("NOTE", "The installed release stored its setup in a different format. The "
         "upgrade works, but going back to the old release afterwards needs manual "
         "editing of an exported configuration. For help, ask in the KORVANE support "
         "echo on Fidonet, or write to the author, Tomas Vell, by e-mail at "
         "tvell@korvane.example.", 2),
    18: ("NOTE", "Internet e-mail data files and messages were found that seem not "
         "to have been sent out or processed yet. Delete them once this release is "
         "installed: VSOUP and SOUPGATE may be unable to process them.", 0),
    19: ("NOTE", "Leftover SAVE files were found. SAVE files are normally packed into "
         "the nightly KVCONFIG.ZIP that Korvane makes when a new day begins in its "
         "event schedule. The leftovers do no harm, but they clutter the directory.", 0),
    20: ("NOTE", "Korvane is freeware, yet key files of an earlier release were found "
         "in the directory. Back them up, then delete them.", 0),
    21: ("NOTE", "RURIDE.BSY was found. This semaphore file keeps a second RURIDE from "
         "running. Make sure that RURIDE is not running now, or the upgrade may not "
         "be applied properly.", 0),
    22: ("NOTE", "RURIDE.DRF was found. This semaphore file overrides the limit on "
         "simultaneous RURIDE copies. Make sure that RURIDE is not running before "
         "you go on.", 0),
}

# Stand-in programs: a DOS program that prints one line and ends.
PROGRAMS = {
    "RURIDE.EXE": "the RURIDE mail session program",
    "PKUNZIP.EXE": "the archive extractor",
    "PKZIP.EXE": "the archiver",
    "ARC.EXE": "the ARC archiver",
    "X00.EXE": "the FOSSIL serial driver",
    "KVUAFIXI.EXE": "the Areafix utility for Internet areas",
    "BINKDOS2.EXE": "the BINKD mailer for OS/2",
    "BINKDWIN.EXE": "the BINKD mailer for Windows",
    "SOUPGATE.EXE": "the SOUP gateway for DOS",
    "SOUPGAT2.EXE": "the SOUP gateway for OS/2",
    "SOUPGATW.EXE": "the SOUP gateway for Windows",
    "VSOUPOS2.EXE": "the VSOUP Usenet transfer for OS/2",
    "VSOUPWIN.EXE": "the VSOUP Usenet transfer for Windows",
}

TEXTS = {
    "AMERICA.COS": ["; Korvane sample release: call cost table (a stand-in)",
                    "; zone  prefix  cost per minute",
                    "1      1       0.10"],
    "KVHELP.IDX": ["Korvane help index (a stand-in)", "GENERAL 1", "SETUP 2", "MAIL 3"],
    "KVHELP.TXT": ["Korvane 2.99 help (a stand-in of the sample release)", "",
                   "GENERAL  Korvane is a FidoNet mailer.",
                   "SETUP    Run KV299.EXE to install or upgrade it.",
                   "MAIL     Mail sessions are run by RURIDE."],
    "KVTAGS.TXT": ["; Korvane tag lines (a stand-in)", "Korvane 2.99 sample release"],
    "MCFILES.LST": ["Modem configuration files in MCFILES.ZIP (a stand-in list)", "GENERIC.MCF"],
    "PCFILES.LST": ["Port configuration files in PCFILES.ZIP (a stand-in list)", "GENERIC.PCF"],
    "OTHER56K.MCF": ["; Korvane modem configuration for other 56k modems (a stand-in)",
                     "INIT=ATZ", "DIAL=ATDT"],
    "GENERIC.PCF": ["; Korvane port configuration, generic (a stand-in)", "PORT=1", "SPEED=57600"],
    "SOUPGATE.DOC": ["SOUPGATE (a stand-in document of the Korvane sample release)", "",
                     "The SOUP gateway moves Internet e-mail and Usenet news",
                     "between SOUP packets and FidoNet mail."],
    "SAMPLE.CFG": ["; SOUPGATE sample configuration (a stand-in)", "ORIGIN Korvane sample system"],
    "JUNKFROM.CFG": ["; senders whose mail the gateway drops (a stand-in)"],
    "JUNKSUBJ.CFG": ["; subjects whose mail the gateway drops (a stand-in)"],
    "JUNKSTR.CFG": ["; texts that make the gateway drop a message (a stand-in)"],
    "JUNKGRP.CFG": ["; newsgroups the gateway drops (a stand-in)"],
}
for n in range(1, 8):
    TEXTS[f"KV0{n}.299"] = [f"Korvane 2.99 sample release: overlay file {n} (a stand-in)"]

ZIPS = {
    "PLAYMAIL.ZIP": {"PLAYMAIL.TXT": "Sample mail to play with in the Korvane sample release.\r\n"},
    "MCFILES.ZIP": {"GENERIC.MCF": "; Korvane modem configuration, generic (a stand-in)\r\nINIT=ATZ\r\n"},
    "PCFILES.ZIP": {"GENERIC.PCF": "; Korvane port configuration, generic (a stand-in)\r\nPORT=1\r\n"},
    "SAMPHTML.ZIP": {"INDEX.HTM": "<html><body><h1>Korvane sample page</h1>"
                                  "<p>A stand-in of the sample release.</p></body></html>\r\n"},
}


def warning_text(number):
    word, body, empty_lines = WARNINGS[number]
    lead = word + ": "
    lines = textwrap.wrap(body, width=MAX_COLUMNS - len(lead), break_on_hyphens=False)
    out = [lead + lines[0]] + [" " * len(lead) + line for line in lines[1:]] + [""] * empty_lines
    assert all(len(line) <= MAX_COLUMNS for line in out)
    return "".join(line + CRLF for line in out)


def dos_program(name, what):
    """A tiny MZ program: prints its message with INT 21h function 9 and ends."""
    message = f"{name}: a stand-in for {what} in the Korvane sample release.\r\n$".encode("ascii")
    code = bytes((0x0E, 0x1F,              # push cs / pop ds
                  0xBA, 0x0E, 0x00,        # mov dx, offset message
                  0xB4, 0x09, 0xCD, 0x21,  # mov ah, 9 / int 21h
                  0xB8, 0x00, 0x4C, 0xCD, 0x21))  # mov ax, 4C00h / int 21h
    image = code + message
    size = 32 + len(image)
    stack_segment = (len(image) + 15) // 16
    header = struct.pack("<2sHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, 0, 2,
                         0x11, 0xFFFF, stack_segment, 0x100, 0, 0, 0, 0x1C)
    return header.ljust(32, b"\0") + image


def zip_archive(members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in members.items():
            info = zipfile.ZipInfo(name, date_time=(2001, 1, 1, 0, 0, 0))
            info.create_system = 0  # MS-DOS
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text.encode("ascii"))
    return buffer.getvalue()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "files")
    os.makedirs(target, exist_ok=True)
    files = {f"KVSWERRS.{n}": warning_text(n).encode("ascii") for n in WARNINGS}
    files.update({name: dos_program(name, what) for name, what in PROGRAMS.items()})
    files.update({name: "".join(line + CRLF for line in lines).encode("ascii") for name, lines in TEXTS.items()})
    files.update({name: zip_archive(members) for name, members in ZIPS.items()})
    for name, data in files.items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(data)
    print(f"{target}: {len(files)} files")


if __name__ == "__main__":
    main()
