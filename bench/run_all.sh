#!/usr/bin/env bash
# Runs every benchmark and prints the ratios against their baselines (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bench
python3 bench/ratios.py "$bin/text_ops_benchmark" BM_FindText=BM_FindBaselineMemmem \
  BM_ReplaceSubtext=BM_ReplaceBaselineFind BM_SplitText=BM_SplitBaselineFind
# The disk cache's bodies for an album of 17 pictures kept in files against in the index's rows,
# stored (a first visit) and found (a restart), for avatars and photos: the cache keeps bodies up
# to 16 KB in rows and larger ones in files (below 1x: files cost less).
python3 bench/ratios.py "$bin/cache_benchmark" --benchmark_filter='/(8192|276480)$' \
  BM_CacheStoreFiles/8192=BM_CacheStoreRows/8192 BM_CacheFindFiles/8192=BM_CacheFindRows/8192 \
  BM_CacheStoreFiles/276480=BM_CacheStoreRows/276480 \
  BM_CacheFindFiles/276480=BM_CacheFindRows/276480
# One full run, in the program's order (album index, then page decoding): what an earlier
# benchmark leaves in the allocator is part of the figure, as it is in the program.
python3 bench/ratios.py "$bin/matcher_benchmark" BM_AlbumIndex=BM_AlbumIndexBaselinePcre2 \
  BM_DecodePage=BM_DecodePageBaselineIconv
python3 bench/ratios.py "$bin/fetch_benchmark" BM_WinInetFetchPicture=BM_PictureBaselineCurl \
  BM_WinHttpFetchPage=BM_PageBaselineCurl
# A picture request once the cookie store has taken in 2000 responses that each set 30 new
# cookies, against the same after 100: the store's bounds keep it flat (aim: about 1x).
python3 bench/ratios.py "$bin/cookie_benchmark" \
  BM_PictureAfterCookieResponses/2000=BM_PictureAfterCookieResponses/100
# A warm album (connections open, nothing kept) from its page request to its last picture, on a
# modelled link, against the model's floor: 1 round trip for the page and 3 for 17 pictures on 6
# connections. Aim: at most 1.15x. On the instant loopback, beside bare libcurl making the same 18
# requests one after another, and at once on at most six connections to the host, as the engine.
python3 bench/ratios.py "$bin/album_benchmark" \
  --benchmark_filter='^BM_(Decode|WarmAlbum(Loopback|Http|Https)|AlbumBaseline|FloorSix)' \
  BM_DecodeAtBoxSize=BM_DecodeBaselineFullSize \
  BM_WarmAlbumLoopback=BM_AlbumBaselineCurlOneByOne \
  BM_WarmAlbumLoopback=BM_AlbumBaselineCurlMultiSix \
  BM_WarmAlbumHttp50ms=BM_FloorSixConnections50ms BM_WarmAlbumHttps50ms=BM_FloorSixConnections50ms \
  BM_WarmAlbumHttp200ms=BM_FloorSixConnections200ms \
  BM_WarmAlbumHttps200ms=BM_FloorSixConnections200ms
# The same over HTTP/2 (one connection, every picture at once) against nginx on a modelled link
# of 50 and 200 ms; its floor is 1 + 1 round trips (aim: at most 1.15x). Beside it bare libcurl
# making the same requests at once, which shows what the relay of the modelled link adds itself.
die() { echo "run_all.sh: $*" >&2; exit 1; }
source bench/install_packages.sh
install_debian_packages nginx
h2_dir=$(mktemp -d)
trap 'bash bench/h2_site.sh stop "$h2_dir" >/dev/null 2>&1 || true; rm -rf "$h2_dir"' EXIT
for rtt in 50 200; do
  if ! h2=$(bash bench/h2_site.sh start "$h2_dir" "$rtt" https); then
    echo "BM_WarmAlbumHttp2 at $rtt ms: not measured (bench/h2_site.sh could not start nginx)"
    continue
  fi
  read -r h2_site h2_pictures h2_ca _ <<<"$h2"
  echo "HTTP/2 at $rtt ms:"
  GALLERY_BENCH_H2_SITE=$h2_site GALLERY_BENCH_H2_PICTURES=$h2_pictures GALLERY_BENCH_H2_CA=$h2_ca \
    GALLERY_BENCH_H2_FOLDER=$h2_dir GALLERY_BENCH_H2_RTT_MS=$rtt \
    python3 bench/ratios.py "$bin/album_benchmark" \
    --benchmark_filter='^BM_(WarmAlbumHttp2|Http2BaselineCurl|FloorHttp2)' \
    BM_WarmAlbumHttp2=BM_FloorHttp2 BM_WarmAlbumHttp2=BM_Http2BaselineCurl \
    BM_Http2BaselineCurl=BM_FloorHttp2
  bash bench/h2_site.sh stop "$h2_dir" >/dev/null 2>&1 || true
done
# A 2000 × 1500 picture of each still format decoded at box size, beside its library decoding it
# whole (WebP scales while it decodes; AVIF, PNG, GIF and BMP are decoded whole, then fitted).
# JPEG's figure is album_benchmark's BM_DecodeAtBoxSize above.
python3 bench/ratios.py "$bin/picture_format_benchmark" \
  BM_WebpDecodeAtBoxSize=BM_WebpBaselineFullSize BM_AvifDecodeAtBoxSize=BM_AvifBaselineFullSize \
  BM_PngDecodeAtBoxSize=BM_PngBaselineFullSize BM_GifDecodeAtBoxSize=BM_GifBaselineFullSize \
  BM_BmpDecodeAtBoxSize=BM_BmpBaselineFullSize
# A 4 MB picture saved whole or not at all (fsync of file and folder) against a plain write.
python3 bench/ratios.py "$bin/saving_benchmark" BM_SavePicture=BM_SaveBaselinePlainWrite
# The window thread: a key press to a kept album until every box is painted, against one round
# trip at 200 ms (aim: below 1x); the longest gap between two event-loop turns while 17
# 12-megapixel JPEGs load and decode, against 30 ms (aim: at most 1x).
python3 bench/ratios.py "$bin/window_benchmark" --benchmark_filter='^BM_(Kept|OneRound|LoopGap|GapAim)' \
  BM_KeptAlbumKeyToPainted=BM_OneRoundTrip200ms BM_LoopGapWhileBigAlbumLoads=BM_GapAim30ms
# Seventeen animated GIFs (10 frames at 100 ms) playing: the process's share of one core against
# 15% (aim: at most 1x), and the window thread's longest gap meanwhile against 30 ms (aim: at most
# 1x). Then, alone in its process, the peak resident memory while seventeen 200-frame GIFs play.
python3 bench/ratios.py "$bin/window_benchmark" \
  --benchmark_filter='^BM_(AnimatedAlbumCpu|CpuShare|LoopGapWhileAnimating|GapAim)' \
  BM_AnimatedAlbumCpuShare=BM_CpuShareAim15Percent BM_LoopGapWhileAnimating=BM_GapAim30ms
"$bin/window_benchmark" --benchmark_filter='^BM_AnimatedAlbumPeakRss' --benchmark_format=json \
  2>/dev/null | python3 -c 'import json, sys
peak = json.load(sys.stdin)["benchmarks"][0]["peak_rss_mb"]
print("peak RSS while 17 GIFs of 200 frames play: %.0f MB, %.2fx the aim of 400 MB" % (peak, peak / 400))'
# Memory: the peak while stepping through 40 albums of 17 12-megapixel JPEGs with the store full
# (aim: at most 250 MB), and what 300 small albums leave beside 30 (aim: within 10 MB).
"$bin/album_benchmark" --benchmark_filter=Rss --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if "peak_rss_mb" in b:
        peak = b["peak_rss_mb"]
        print("peak RSS over 40 albums of 12-MP JPEGs: %.0f MB, %.2fx the aim of 250 MB" % (peak, peak / 250))
    if "rss_after_300_mb" in b:
        after30, after300 = b["rss_after_30_mb"], b["rss_after_300_mb"]
        print("RSS after 300 small albums: %.0f MB, %+.1f MB beside 30 (aim: within 10 MB)" % (after300, after300 - after30))
'
# Threads with an album on screen and the next one fetched ahead, both whole (aim: at most 12).
"$bin/album_benchmark" --benchmark_filter=Threads --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
threads, decode = b["threads"], b["decode_threads"]
print("threads with an album shown and the next fetched ahead: %d (%d of them decoding), %.2fx the aim of 12" % (threads, decode, threads / 12))
'
# Twenty albums saved (--save) over a modelled 50 ms link, beside gallery-dl and the link's floor,
# curl on six connections a host (aims: at most 1x gallery-dl, at most 1.3x the floor).
bash bench/save_compare.sh
# Started again with its cache warm, from exec to the first album whole, against Chromium started
# again with its own (aim: at most 1x); and a first visit with an empty cache against none (aim:
# at most 1.05x); a modelled 200 ms link. Without nginx or Chromium it says "not measured".
bash bench/restart_compare.sh ||
  echo "RestartWarmCache, FirstVisitCacheCost: not measured (bench/restart_compare.sh failed)"
# Two albums of 17 JPEGs of 60 MB each (one shown, one fetched ahead) from nginx at 50 ms: the
# program's peak memory with and without the disk cache (aim: at most 400 MB each).
bash bench/big_album_memory.sh ||
  echo "BigAlbumPeakRss: not measured (bench/big_album_memory.sh failed)"
