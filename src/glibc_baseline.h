/* SPDX-License-Identifier: MIT */
/* Force-included (-include) into the shared libraries' sources when VELDRA_GLIBC_BASELINE is
 * on, so the packages built on a new glibc load on old ones too.
 *
 * glibc gives a function a new symbol version when its error handling or its home changes,
 * and the linker binds a call to the newest: hypot (2.35), exp, log and pow (2.29) and
 * pthread_sigmask (2.32, when it moved from libpthread into libc). Each older version is
 * still there, under its first version, and runs the same computation: the math functions'
 * old entry points differ only in how they report overflow and domain errors (finite results
 * are bit for bit those of the new ones) and pthread_sigmask is the same function. Binding
 * the calls to those versions lowers what the libraries need to glibc 2.17 or less.
 *
 * A directive names a symbol only when the object refers to it; the others leave no trace. */
#ifndef VELDRA_GLIBC_BASELINE_H
#define VELDRA_GLIBC_BASELINE_H

#if defined(__x86_64__) && !defined(__ILP32__)
#define VELDRA_GLIBC_FIRST "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define VELDRA_GLIBC_FIRST "GLIBC_2.17"
#elif defined(__i386__)
#define VELDRA_GLIBC_FIRST "GLIBC_2.0"
#else
#error "VELDRA_GLIBC_BASELINE: the first glibc symbol version of this architecture is not known"
#endif

__asm__(".symver hypot,hypot@" VELDRA_GLIBC_FIRST);
__asm__(".symver exp,exp@" VELDRA_GLIBC_FIRST);
__asm__(".symver log,log@" VELDRA_GLIBC_FIRST);
__asm__(".symver pow,pow@" VELDRA_GLIBC_FIRST);
__asm__(".symver pthread_sigmask,pthread_sigmask@" VELDRA_GLIBC_FIRST);

#undef VELDRA_GLIBC_FIRST

#endif /* VELDRA_GLIBC_BASELINE_H */
