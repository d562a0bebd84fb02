#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them all, then prints one line per ratio: its median
# over five repetitions (each repetition pairs the two benchmarks of one run), its bound and
# whether it holds. Extra arguments are benchmark program names (bench_Md5Bench ...) to run only
# those. Exits non-zero when a bound does not hold. Measure on an idle machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESK_BENCH_BUILD_DIR:-$root/build/bench}"
repetitions=5

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_SANITIZE=OFF -DVESK_TESTS=OFF \
    -DVESK_BENCH=ON > /dev/null
cmake --build "$build" --target benchmarks

# program | measured | reference | bound | what the ratio shows
# A reference of "counter:NAME" reads the measured benchmark's counter NAME instead of a ratio; a
# bound of "-" only reports the value.
ratios='
bench_Crc32Bench|BM_Crc32Ours|BM_Crc32Zlib|1.5|CRC-32 against zlib, 256 MB
bench_Md5Bench|BM_MD5_Ours/64|BM_MD5_OpenSsl/64|1.1|MD5 against OpenSSL one-shot MD5(), 64 bytes
bench_Md5Bench|BM_MD5_Ours/67108864|BM_MD5_OpenSsl/67108864|1.1|MD5 against OpenSSL one-shot MD5(), 64 MB
bench_SlkLoadBench|BM_SlkLoadAndPatch/0|BM_PlainLoadFile/0|1.5|relocatable file load against a plain read, sparse 16 MB
bench_SlkLoadBench|BM_SlkLoadAndPatch/1|BM_PlainLoadFile/1|1.5|relocatable file load against a plain read, dense 1 MB
bench_TreeCullBench|BM_Cull/20000|BM_CullEveryInstance/20000|0.5|tree cull of 20,000 trees in 50 x 50 cells against testing every tree, camera seeing a quarter
bench_TreeCullBench|BM_Cull/5000|BM_CullEveryInstance/5000|-|tree cull of 5,000 trees in 50 x 50 cells against testing every tree (sparse cells: reported only)
bench_RleBench|RleDecode/message/600|RleDecodeBytewise/message/600|0.5|RLE decode of message bodies against a plain decoder, 600 B
bench_RleBench|RleDecode/message/16384|RleDecodeBytewise/message/16384|0.5|RLE decode of message bodies against a plain decoder, 16384 B
bench_RleBench|RleDecode/message/256000|RleDecodeBytewise/message/256000|0.5|RLE decode of message bodies against a plain decoder, 256000 B
bench_RleBench|RleDecode/plain/600|RleMemcpy/600|4|RLE decode of escape-free bodies against memcpy, 600 B
bench_RleBench|RleDecode/plain/16384|RleMemcpy/16384|4|RLE decode of escape-free bodies against memcpy, 16384 B
bench_RleBench|RleDecode/plain/256000|RleMemcpy/256000|4|RLE decode of escape-free bodies against memcpy, 256000 B
bench_RleBench|RleEncode/message/600|RleDecodeBytewise/message/600|2|RLE encode of message bodies against a plain decode, 600 B
bench_RleBench|RleEncode/message/16384|RleDecodeBytewise/message/16384|2|RLE encode of message bodies against a plain decode, 16384 B
bench_RleBench|RleEncode/message/256000|RleDecodeBytewise/message/256000|2|RLE encode of message bodies against a plain decode, 256000 B
bench_RleBench|NetFrame/64|NetFramePlain/64|1.0|message framing against plain copies and a plain codec, 64 B
bench_RleBench|NetFrame/1024|NetFramePlain/1024|1.0|message framing against plain copies and a plain codec, 1024 B
bench_RleBench|NetFrame/16384|NetFramePlain/16384|1.0|message framing against plain copies and a plain codec, 16384 B
bench_GameTablesBench|BM_LoadGameTables/1|BM_PlainLoadFiles/1|1.5|all game tables against plain reads, 1x the sample size
bench_GameTablesBench|BM_LoadGameTables/4|BM_PlainLoadFiles/4|1.5|all game tables against plain reads, 4x the sample size
bench_GameTablesBench|BM_LoadGameTables/16|BM_PlainLoadFiles/16|1.5|all game tables against plain reads, 16x the sample size
bench_GameTablesBench|BM_CardTable/1|BM_PlainCardFiles/1|1.5|card table against plain reads, 1x the sample size
bench_GameTablesBench|BM_CardTable/4|BM_PlainCardFiles/4|1.5|card table against plain reads, 4x the sample size
bench_GameTablesBench|BM_CardTable/16|BM_PlainCardFiles/16|1.5|card table against plain reads, 16x the sample size
bench_GameTablesBench|BM_BuildingTypes/1|BM_PlainBuildingFiles/1|1.5|building types against plain reads, 1x the sample size
bench_GameTablesBench|BM_BuildingTypes/4|BM_PlainBuildingFiles/4|1.5|building types against plain reads, 4x the sample size
bench_GameTablesBench|BM_BuildingTypes/16|BM_PlainBuildingFiles/16|1.5|building types against plain reads, 16x the sample size
bench_GameTablesBench|BM_UpgradesAndRuleValues/1|BM_PlainUpgradeAndRuleFiles/1|1.5|upgrades and rule values against plain reads, 1x the sample size
bench_GameTablesBench|BM_UpgradesAndRuleValues/4|BM_PlainUpgradeAndRuleFiles/4|1.5|upgrades and rule values against plain reads, 4x the sample size
bench_GameTablesBench|BM_UpgradesAndRuleValues/16|BM_PlainUpgradeAndRuleFiles/16|1.5|upgrades and rule values against plain reads, 16x the sample size
bench_GameTablesBench|BM_ItemCatalogue/1|BM_PlainItemFile/1|1.5|item catalogue against a plain read, 1x the sample size
bench_GameTablesBench|BM_ItemCatalogue/4|BM_PlainItemFile/4|1.5|item catalogue against a plain read, 4x the sample size
bench_GameTablesBench|BM_ItemCatalogue/16|BM_PlainItemFile/16|1.5|item catalogue against a plain read, 16x the sample size
bench_AudioStreamBench|BM_StreamThroughWAudio/30|BM_PlainOvRead/30|1.1|streamed music from its start against plain ov_read, 30 s
bench_AudioStreamBench|BM_StreamThroughWAudio/180|BM_PlainOvRead/180|1.1|streamed music from its start against plain ov_read, 180 s
bench_ChatFilingBench|BM_ChatBoxFiling/2000|BM_BareLineBuffer/2000|5|chat lines filed into a bound chat box against a bare line buffer, 2,000 lines
bench_ChatFilingBench|BM_ChatBoxFiling/20000|BM_BareLineBuffer/20000|5|chat lines filed into a bound chat box against a bare line buffer, 20,000 lines
bench_TextLayoutBench|BM_TextLayout/50|BM_TextLayout/10|1.3|text layout a glyph, 50 against 10 characters a line
bench_TextLayoutBench|BM_TextLayout/200|BM_TextLayout/10|1.3|text layout a glyph, 200 against 10 characters a line
bench_SpriteBench|BM_SpriteFrame/iterations:200|counter:texture_binds|1|texture binds a frame, 2,000 sprites of one archive
bench_SpriteBench|BM_SpriteFrame/iterations:200|counter:batches|1|draw batches a frame, 2,000 sprites of one archive
bench_EditorRaiseBench|BM_RaiseFrame/64|BM_PlainRaiseLoop/64|3|editor Raise frame against a plain distance, root and clamp loop, 64 x 64 cells
bench_EditorRaiseBench|BM_RaiseFrame/128|BM_PlainRaiseLoop/128|3|editor Raise frame against a plain distance, root and clamp loop, 128 x 128 cells
bench_StartupBench|BM_StartupToLogin/iterations:3/manual_time|BM_StartupMinimalWindow/iterations:3/manual_time|1.3|start-up to the first frame of the login screen against a minimal SDL2 + OpenGL window, with a warm driver shader cache
bench_StartupBench|BM_StartupToLoginColdShaderCache/iterations:3/manual_time|BM_StartupMinimalWindow/iterations:3/manual_time|-|the same with the driver shader cache off, as at the first start after an install or a driver update
bench_StartupBench|BM_StartupToLogin/iterations:3/manual_time|counter:peak_MB|-|peak memory (MB) of the start-up to the login screen
bench_StartupBench|BM_StartupMinimalWindow/iterations:3/manual_time|counter:peak_MB|-|peak memory (MB) of the minimal SDL2 + OpenGL window
bench_ShadowVolumeBench|BM_RebuildVolume/1000|BM_ExtrudeKnownEdges/1000|1.5|shadow volume rebuild, 1,000 triangles
bench_ShadowVolumeBench|BM_RebuildVolume/5000|BM_ExtrudeKnownEdges/5000|1.5|shadow volume rebuild, 5,000 triangles
bench_ShadowVolumeBench|BM_RebuildVolume/20000|BM_ExtrudeKnownEdges/20000|1.5|shadow volume rebuild, 20,000 triangles
bench_ParticleBench|BM_ParticleSystemUpdate/2000|BM_PlainParticleLoop/2000|3|particle system update against a plain array loop, 2,000 particles
bench_ParticleBench|BM_ParticleSystemUpdate/10000|BM_PlainParticleLoop/10000|3|particle system update against a plain array loop, 10,000 particles
bench_ParticleBench|BM_ParticleSystemUpdate/40000|BM_PlainParticleLoop/40000|4|particle system update against a plain array loop, 40,000 particles
bench_BattleUpdateBench|BM_WorldUpdate/50|BM_TroopLoop/50|-|battle world update against a plain loop over its troops, 50 moving units of 25
bench_BattleUpdateBench|BM_WorldUpdate/200|BM_TroopLoop/200|-|battle world update against a plain loop over its troops, 200 moving units of 25
bench_BattleUpdateBench|BM_WorldUpdate/50|counter:frame_share|-|battle world update as a share of a 16.7 ms frame, 50 units
bench_BattleUpdateBench|BM_WorldUpdate/200|counter:frame_share|-|battle world update as a share of a 16.7 ms frame, 200 units
bench_BattleUpdateBench|BM_UpdateScaling/iterations:3|counter:scaling|1.25|battle world update ratio at 200 units against the ratio at 50
bench_BattleUpdateBench|BM_ScriptedUpdate/50/1|BM_ScriptedUpdate/50/0|2|battle world update with one ticked script per unit against none, 50 units
bench_BattleUpdateBench|BM_ScriptedUpdate/200/1|BM_ScriptedUpdate/200/0|2|battle world update with one ticked script per unit against none, 200 units
bench_BattleUpdateBench|BM_ScriptedUpdate/200/2|BM_ScriptedUpdate/200/0|-|battle world update with the same scripts ticked by bare Lua calls (no host) against none, 200 units
bench_BattleUpdateBench|BM_ScriptedUpdate/200/1|BM_ScriptedUpdate/200/2|-|battle world update with scripts ticked through the host against bare Lua calls, 200 units
bench_PathFindBench|BM_PathFind/0|BM_PlainAStar/0|3|battle path finding against a plain A*, 1000 searches of at most 60 steps
bench_PathFindBench|BM_PathFind/1|BM_PlainAStar/1|3|battle path finding against a plain A*, 1000 searches of 61 to 250 steps
bench_UnitDisplayBench|DisplayTick/48|PlainTick/48|3|unit display tick (place, action, banner, update) against placing the same objects, 48 units of 25
bench_UnitDisplayBench|DisplayTick/12|PlainTick/12|-|unit display tick against placing the same objects, 12 units of 25
'

export VESK_HEADLESS=1
export LIBGL_ALWAYS_SOFTWARE=1
display=()
if [ -z "${DISPLAY:-}" ]; then
    display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
programs="$(printf '%s\n' "$ratios" | cut -d'|' -f1 | grep . | sort -u)"
if [ $# -gt 0 ]; then
    programs="$(printf '%s\n' "$@")"
fi
for program in $programs; do
    echo "running $program" >&2
    # Each program runs in its own empty folder: some write their data files there.
    mkdir -p "$work/$program"
    (cd "$work/$program" && "${display[@]}" "$build/bench/$program" --benchmark_repetitions="$repetitions" \
        --benchmark_enable_random_interleaving=true --benchmark_out="$work/$program.json" \
        --benchmark_out_format=json > "$work/$program.log" 2>&1) || {
        echo "$program failed; its output:" >&2
        cat "$work/$program.log" >&2
        exit 1
    }
done

printf '%s\n' "$ratios" | python3 -c '
import json, statistics, sys, os
work = sys.argv[1]
failed = False
for row in sys.stdin:
    row = row.strip()
    if not row:
        continue
    program, measured, reference, bound, what = row.split("|")
    path = os.path.join(work, program + ".json")
    if not os.path.exists(path):
        continue
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        runs.setdefault(b["run_name"], {})[b.get("repetition_index", 0)] = b
    if reference.startswith("counter:"):
        values = [b[reference[8:]] for b in runs.get(measured, {}).values() if reference[8:] in b]
        label = reference[8:]
    else:
        m, r = runs.get(measured, {}), runs.get(reference, {})
        values = [m[i]["real_time"] / r[i]["real_time"] for i in m if i in r and r[i]["real_time"] > 0]
        label = "ratio"
    if not values:
        print(f"MISSING {what}: no result for {measured}")
        failed = True
        continue
    value = statistics.median(values)
    if bound == "-":
        status = "report"
        print(f"{status:6} {value:8.3f}           {label:5} {what}")
        continue
    holds = value <= float(bound)
    failed |= not holds
    status = "holds" if holds else "FAILS"
    print(f"{status:6} {value:8.3f} <= {float(bound):<6g} {label:5} {what}")
sys.exit(1 if failed else 0)
' "$work"
