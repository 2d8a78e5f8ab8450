#!/usr/bin/env bash
# Fails when the WebAssembly module of the browser program holds a fused
# multiply-add or any relaxed-SIMD instruction: relaxed SIMD lets the
# browser round as the machine under it likes (fused or not, either NaN),
# and every product must be rounded before it is added. Takes the page
# (vellacor.html, the module inside it in base64) or a .wasm file, and reads
# it with wasm-objdump (wabt), which names every instruction it knows,
# relaxed SIMD's included, and fails on one it does not.
set -euo pipefail
program=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
module=$scratch/module.wasm
if [[ $program == *.wasm ]]; then
  cp "$program" "$module"
else
  python3 - "$program" "$module" <<'PY'
import base64, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
found = re.findall(r"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", page)
if len(found) != 1:
    sys.exit(f"{sys.argv[1]}: {len(found)} modules in the page, not one")
open(sys.argv[2], "wb").write(base64.b64decode(found[0]))
PY
fi

# Relaxed SIMD's fused forms and all its other instructions, and the
# proposals' older names (qfma, qfms).
fused='(^|[^a-z_])([a-z0-9]+x[0-9]+\.(relaxed_[a-z0-9_]+|qfm[as])|[a-z0-9.]*\.fma)\b'
fused_samples=('f64x2.relaxed_madd' 'f32x4.relaxed_nmadd' 'i8x16.relaxed_swizzle' 'f64x2.relaxed_min'
               'i32x4.relaxed_dot_i8x16_i7x16_add_s' 'f64x2.qfma' 'f32x4.qfms')
plain_samples=('f64x2.mul' 'f64x2.add' 'f64x2.sub' 'f64.mul' 'f64x2.min' 'i32x4.dot_i16x8_s' 'local.get 7')
for sample in "${fused_samples[@]}"; do
  grep -qE "$fused" <<<"  $sample" || { echo "pattern misses: $sample" >&2; exit 2; }
done
for sample in "${plain_samples[@]}"; do
  if grep -qE "$fused" <<<"  $sample"; then echo "pattern takes: $sample" >&2; exit 2; fi
done

wasm-objdump -d "$module" >"$scratch/listing"
# The kernel's vectors must be there to be checked: two doubles a vector.
if ! grep -qE '\bf64x2\.mul\b' "$scratch/listing"; then
  echo "$program: no f64x2.mul: the kernel's vector code is not in the module" >&2
  exit 1
fi
if grep -E "$fused" "$scratch/listing" | head -n 20 | grep .; then
  echo "$program: fused or relaxed instructions (above)" >&2
  exit 1
fi
echo "$program: $(grep -cE '\bf64x2\.' "$scratch/listing") f64x2 instructions, none fused or relaxed"
