/*
 * Copies from a started compressor what the strip coder needs to code blocks itself: each MCU
 * block's component, every scan component's derived DC and AC codes, the bit length of an all-flat
 * MCU, and the MCU's pixel size.
 */
#include "imagecodec/jpgcodec/jpgscanlayout.h"

JpgScanLayout ReadJpgScanLayout(j_compress_ptr cinfo)
{
    JpgScanLayout layout;
    layout.blocksInMcu = cinfo->blocks_in_MCU;
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
        layout.membership[std::size_t(b)] = cinfo->MCU_membership[b];
    layout.componentsInScan = cinfo->comps_in_scan;
    for (int c = 0; c < cinfo->comps_in_scan; ++c) {
        const jpeg_component_info* component = cinfo->cur_comp_info[c];
        layout.dcCodes[std::size_t(c)] = DeriveJpgHuffCodes(*cinfo->dc_huff_tbl_ptrs[component->dc_tbl_no]);
        layout.acCodes[std::size_t(c)] = DeriveJpgHuffCodes(*cinfo->ac_huff_tbl_ptrs[component->ac_tbl_no]);
    }
    for (int b = 0; b < layout.blocksInMcu; ++b) {
        const std::size_t c = std::size_t(layout.membership[std::size_t(b)]);
        const std::uint32_t dcZero = layout.dcCodes[c].entry[0];
        const std::uint32_t endOfBlock = layout.acCodes[c].entry[0];
        // A flat block is a DC difference of 0 (category 0) followed at once by end of block.
        layout.flatMcuBits += int(dcZero & 0xFF) + int(endOfBlock & 0xFF);
        // Overwritten for each block, so only the MCU's last block, whose end-of-block code ends
        // the MCU, decides.
        layout.flatMcuEndsWithZero = (endOfBlock & 0xFF) > 0 && ((endOfBlock >> 8) & 1u) == 0;
    }
    // One component alone is coded block by block, several in MCUs of the
    // largest sampling factors.
    const bool interleaved = cinfo->comps_in_scan > 1;
    // Maximum sampling factors of 2 by 2 give 16 by 16 pixels; a single component gives 8 by 8.
    layout.mcuWidth = DCTSIZE * (interleaved ? cinfo->max_h_samp_factor : 1);
    layout.mcuHeight = DCTSIZE * (interleaved ? cinfo->max_v_samp_factor : 1);
    return layout;
}
