/*
 * Holds a fixed list of release entry names that tests can lay out or compare against without
 * reading a package. It is data only, so its one rule is that order and spelling match the
 * package.
 */
#pragma once
// The 55 entry names of the release, in the order of its package.
#include <string>
#include <vector>

namespace kv::test {

// Each name starts with a digit from 0 to 3, and the digits rise through the list. The gaps in the
// 0KVSWERRS numbers are intended: these are the warning numbers the installation check tests
// expect.
inline const std::vector<std::string> kReleaseEntryNames = {
    "0TOBREK.GIF",   "0KVUPD.EXE",    "0KVSWERRS.1",   "0KVSWERRS.2",   "0KVSWERRS.3",   "0KVSWERRS.4",
    "0KVSWERRS.7",   "0KVSWERRS.9",   "0KVSWERRS.11",  "0KVSWERRS.12",  "0KVSWERRS.13",  "0KVSWERRS.18",
    "0KVSWERRS.19",  "0KVSWERRS.20",  "0KVSWERRS.21",  "0KVSWERRS.22",  "1AMERICA.COS",  "1PLAYMAIL.ZIP",
    "1RURIDE.EXE",   "1KV.EXE",       "1KV01.299",     "1KV02.299",     "1KV03.299",     "1KV04.299",
    "1KV05.299",     "1KV06.299",     "1KV07.299",     "1KVHELP.IDX",   "1KVHELP.TXT",   "1KVTAGS.TXT",
    "1MCFILES.LST",  "1MCFILES.ZIP",  "1OTHER56K.MCF", "1PCFILES.LST",  "1PCFILES.ZIP",  "1GENERIC.PCF",
    "1PKUNZIP.EXE",  "1PKZIP.EXE",    "1ARC.EXE",      "1X00.EXE",      "2KVUAFIXI.EXE", "2BINKDOS2.EXE",
    "2BINKDWIN.EXE", "2SOUPGATE.EXE", "2SOUPGAT2.EXE", "2SOUPGATW.EXE", "2SOUPGATE.DOC", "2SAMPLE.CFG",
    "2JUNKFROM.CFG", "2JUNKSUBJ.CFG", "2JUNKSTR.CFG",  "2JUNKGRP.CFG",  "2VSOUPOS2.EXE", "2VSOUPWIN.EXE",
    "3SAMPHTML.ZIP",
};

}  // namespace kv::test
