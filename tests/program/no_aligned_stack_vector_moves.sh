#!/usr/bin/env bash
# Fails when the disassembly of the given 64-bit Windows program holds an
# aligned 256- or 512-bit move to or from the stack. Windows keeps the stack
# aligned to 16 bytes only, and GCC does not realign it there for the wider
# vectors it spills: such a move faults on a misaligned slot, on Windows,
# while Wine's own stack may happen to hide it. The move and its operand are
# matched on one line of x86_64-w64-mingw32-objdump's AT&T output.
set -euo pipefail
program=$1
objdump=x86_64-w64-mingw32-objdump

# Aligned moves of whole vectors (AVX and AVX-512, packed float, double and
# integer, and the non-temporal stores), with a ymm or zmm register.
aligned='\bv(movap[sd]|movdqa(32|64)?|movntp[sd]|movntdq(a)?)\b.*%[yz]mm'
# A memory operand based on the stack or frame pointer.
stack='\((%rsp|%rbp)[,)]'

# The patterns must see what they look for, and pass what they must not.
samples_hit=('vmovaps %ymm0,0x20(%rsp)' 'vmovdqa64 0x40(%rbp),%zmm1' 'vmovapd %ymm3,(%rsp)')
samples_miss=('vmovups %ymm0,0x20(%rsp)' 'vmovaps %xmm0,0x20(%rsp)' 'vmovapd (%rax),%ymm1' 'vmovdqu64 %zmm2,0x40(%rsp)')
for sample in "${samples_hit[@]}"; do
  if ! grep -Eq "$aligned" <<<"$sample" || ! grep -Eq "$stack" <<<"$sample"; then
    echo "the check would miss: $sample" >&2
    exit 1
  fi
done
for sample in "${samples_miss[@]}"; do
  if grep -Eq "$aligned" <<<"$sample" && grep -Eq "$stack" <<<"$sample"; then
    echo "the check would flag: $sample" >&2
    exit 1
  fi
done

disassembly=$("$objdump" -d --no-show-raw-insn "$program")
# The kernel's wide code is there to be checked at all.
if ! grep -Eq 'v[a-z0-9]+ .*%zmm' <<<"$disassembly"; then
  echo "$program holds no 512-bit code: nothing was checked" >&2
  exit 1
fi
found=$(grep -E "$aligned" <<<"$disassembly" | grep -E "$stack" || true)
if [ -n "$found" ]; then
  echo "$program moves wide vectors to or from the stack with aligned moves:" >&2
  head -20 <<<"$found" >&2
  exit 1
fi
echo "$program: no aligned 256- or 512-bit move to or from the stack"
