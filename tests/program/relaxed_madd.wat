;; A module with one relaxed fused multiply-add beside a plain product, which
;; no_fused_wasm_instructions.sh must refuse (scripts/test/web.sh).
(module
  (func (export "fused") (param v128 v128 v128) (result v128)
    local.get 0 local.get 1 local.get 2 f64x2.relaxed_madd)
  (func (export "plain") (param v128 v128) (result v128)
    local.get 0 local.get 1 f64x2.mul))
