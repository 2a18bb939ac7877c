/* SPDX-License-Identifier: MIT */
/**
 * @file
 * The result block's layout, shared by veldra.h (VeldraDLL's exports) and core.h (the core's
 * veldra_shot and veldra_shots): both fill the same 1280 floats. Macros only, valid C89 and
 * C++98 or later. */
#ifndef VELDRA_BLOCK_H
#define VELDRA_BLOCK_H

/*
 * Result block layout: 1280 little-endian IEEE-754 single-precision numbers
 * (5120 bytes). Point k (0..254) occupies numbers 5k..5k+4, then five summary
 * numbers follow. Offsets below count floats from the start of the block.
 */
/** Number of point slots in the block; every trajectory call fills 201 of them. */
#define VELDRA_POINT_SLOTS 255
/** Floats per point: downrange, height, lateral, speed, spin. */
#define VELDRA_POINT_FIELDS 5
/** Field offsets inside a point. Downrange along the target line, yards (a drive: about 280). */
#define VELDRA_FIELD_DOWNRANGE 0
/** Height above the launch point, yards; negative after the landing. */
#define VELDRA_FIELD_HEIGHT 1
/** Sideways offset from the target line, yards; positive to the side a positive HLA turns to. */
#define VELDRA_FIELD_LATERAL 2
/** Ball speed, mph (not scaled by the correction factor). */
#define VELDRA_FIELD_SPEED 3
/** Spin rate carried along the points, rpm (the launch spin times 0.9966 per point). */
#define VELDRA_FIELD_SPIN 4
/** Number of summary floats after the point slots. */
#define VELDRA_SUMMARY_FIELDS 5
/** Float offset of the number of valid points (201.0 after a trajectory call, 0.0 after a rejected mouse call). */
#define VELDRA_SUMMARY_POINT_COUNT (VELDRA_POINT_SLOTS * VELDRA_POINT_FIELDS) /* 1275 */
/** Float offset of the carry, yards: ground distance to the landing. */
#define VELDRA_SUMMARY_CARRY (VELDRA_SUMMARY_POINT_COUNT + 1) /* 1276 */
/** Float offset of the lateral offset at landing, yards. */
#define VELDRA_SUMMARY_LANDING_LATERAL (VELDRA_SUMMARY_POINT_COUNT + 2) /* 1277 */
/** Float offset of the late spin value, rpm: the spin of point PointCount - 2 (about 0.508 of the launch spin). */
#define VELDRA_SUMMARY_FINAL_SPIN (VELDRA_SUMMARY_POINT_COUNT + 3) /* 1278 */
/** Float offset of the apex height, yards; never negative for finite inputs. */
#define VELDRA_SUMMARY_APEX (VELDRA_SUMMARY_POINT_COUNT + 4) /* 1279 */
/** Number of floats in the block. */
#define VELDRA_BLOCK_FLOATS (VELDRA_SUMMARY_POINT_COUNT + VELDRA_SUMMARY_FIELDS) /* 1280 */
/** Size of the block in bytes (4-byte IEEE-754 floats). */
#define VELDRA_BLOCK_BYTES (VELDRA_BLOCK_FLOATS * 4) /* 5120 */

#endif /* VELDRA_BLOCK_H */
