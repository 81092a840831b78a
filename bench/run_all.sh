#!/usr/bin/env bash
# Runs every benchmark and prints the ratios against their baselines (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bench
python3 bench/ratios.py "$bin/text_ops_benchmark" BM_FindText=BM_FindBaselineMemmem \
  BM_ReplaceSubtext=BM_ReplaceBaselineFind BM_SplitText=BM_SplitBaselineFind
# One full run, in the program's order (album index, then page decoding): what an earlier
# benchmark leaves in the allocator is part of the figure, as it is in the program.
python3 bench/ratios.py "$bin/matcher_benchmark" BM_AlbumIndex=BM_AlbumIndexBaselinePcre2 \
  BM_DecodePage=BM_DecodePageBaselineIconv
python3 bench/ratios.py "$bin/fetch_benchmark" BM_WinInetFetchPicture=BM_PictureBaselineCurl \
  BM_WinHttpFetchPage=BM_PageBaselineCurl
# The album on a modelled 20 ms link against (a) bare libcurl with a new connection per request,
# (b) bare libcurl on one connection and (c) the model's floor. Aims: at most 0.60x (a) over http
# and 0.45x over https, within 1.10x of (b) and 1.15x of (c).
python3 bench/ratios.py "$bin/album_benchmark" BM_ShowAlbum=BM_ShowAlbumBaselineCurl \
  BM_DecodeAtBoxSize=BM_DecodeBaselineFullSize \
  BM_ShowAlbumHttp20ms=BM_NewConnectionEachHttp20ms BM_ShowAlbumHttp20ms=BM_OneConnectionHttp20ms \
  BM_ShowAlbumHttp20ms=BM_ModelFloorHttp20ms \
  BM_ShowAlbumHttps20ms=BM_NewConnectionEachHttps20ms \
  BM_ShowAlbumHttps20ms=BM_OneConnectionHttps20ms \
  BM_ShowAlbumHttps20ms=BM_ModelFloorHttps20ms
# A 4 MB picture saved whole or not at all (fsync of file and folder) against a plain write.
python3 bench/ratios.py "$bin/saving_benchmark" BM_SavePicture=BM_SaveBaselinePlainWrite
"$bin/album_benchmark" --benchmark_filter=BM_DecodeAlbumOf12MpJpegs 2>/dev/null | grep -o 'peak_rss_mb=[0-9.]*[a-zA-Z]*'
