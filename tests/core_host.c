/* A C99 host of the reentrant core (veldra/core.h): 8 threads compute different shots at once,
 * each in its own workspace from malloc (uninitialised), and every block must equal, byte for
 * byte, the block VeldraDLL's CalculateTrajectory returns for the same shot computed alone
 * beforehand. The shots go through veldra_block, through veldra_shot with a ground phase (whose
 * carry + roll must give its total) and through veldra_shots in runs of 7, whose flights
 * advance together.
 *
 * Built for Linux (pthreads) and for Windows (Windows threads), linking both libraries.
 * Exit status 0 when every check passes. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "veldra/core.h"
#include "veldra/veldra.h"

#define THREADS 8
#define SHOTS 48
#define ROUNDS 3

#define RUN 7 /* shots of one veldra_shots call: one run of four lanes and a rest of three */

static veldra_launch launches[SHOTS];
static veldra_conditions conditions[SHOTS];
static float expected[SHOTS][VELDRA_CORE_BLOCK_FLOATS];

typedef struct worker {
  int index;
  int failures;
  char first_failure[200];
} worker;

static void note(worker *w, const char *what, int shot_index, double actual) {
  if (w->failures++ == 0) {
    sprintf(w->first_failure, "%s, shot %d (actual %.9g)", what, shot_index, actual);
  }
}

/* Shots that differ in every input, a spin below the 900 rpm floor among them. */
static void make_shots(void) {
  int i;
  for (i = 0; i < SHOTS; ++i) {
    launches[i].ball_speed_mph = 60.0 + (i * 37) % 120;
    launches[i].vla_deg = 5.0 + (i * 7) % 40;
    launches[i].hla_deg = -6.0 + i % 13;
    launches[i].spin_rpm = i % 11 == 0 ? 400.0 : 1500.0 + (i * 613) % 9000;
    launches[i].spin_axis_deg = -25.0 + (i * 11) % 51;
    conditions[i].wind_speed_ft_s = (double)(i % 20);
    conditions[i].wind_direction_deg = (double)((i * 47) % 360);
    conditions[i].altitude_ft = (double)((i * 331) % 6000);
    conditions[i].temperature_f = 40.0 + (i * 13) % 60;
    conditions[i].humidity_pct = 40.0; /* the exports' humidity */
  }
}

/* The export's block of each shot, one at a time, as a host that follows its rules gets it. */
static void compute_expected(void) {
  int i;
  for (i = 0; i < SHOTS; ++i) {
    const veldra_launch *l = &launches[i];
    const veldra_conditions *c = &conditions[i];
    const float *block = CalculateTrajectory(l->ball_speed_mph, l->vla_deg, l->hla_deg, l->spin_rpm,
                                             0.0, c->wind_speed_ft_s, c->wind_direction_deg, 0.0,
                                             0.0, c->altitude_ft, c->temperature_f, 0.0, 0.0,
                                             l->spin_axis_deg);
    memcpy(expected[i], block, sizeof expected[i]);
  }
}

static void check_shot(worker *w, int s, int status, const float *block,
                       const veldra_shot_result *result) {
  if (status != VELDRA_OK) note(w, "status", s, status);
  if (memcmp(block, expected[s], sizeof expected[s]) != 0) {
    note(w, "block differs from the export's", s, block[VELDRA_SUMMARY_CARRY]);
  }
  if (result == NULL || status != VELDRA_OK) return;
  if (!result->ground.computed) note(w, "no ground phase", s, 0.0);
  if (result->carry_yd + result->ground.roll_yd != result->ground.total_yd) {
    note(w, "carry + roll != total", s, result->carry_yd + result->ground.roll_yd);
  }
  if (result->carry_yd != expected[s][VELDRA_SUMMARY_CARRY]) {
    note(w, "result carry is not the block's", s, result->carry_yd);
  }
}

static void run(worker *w) {
  void *workspace = malloc(veldra_workspace_size());
  float *blocks = (float *)malloc(sizeof(float) * VELDRA_CORE_BLOCK_FLOATS * RUN);
  veldra_surface fairway;
  veldra_shot_result results[RUN];
  int statuses[RUN];
  int round, i, k;
  if (workspace == NULL || blocks == NULL) {
    note(w, "malloc failed", -1, 0.0);
    free(workspace);
    free(blocks);
    return;
  }
  if (veldra_surface_named("fairway", 0.0, &fairway) != VELDRA_OK) note(w, "fairway", -1, 0.0);
  for (round = 0; round < ROUNDS; ++round) {
    /* Each thread starts at its own shot and walks all of them, so at any moment the threads
     * compute different shots. */
    for (i = 0; i < SHOTS; ++i) {
      const int s = (w->index * 5 + i) % SHOTS;
      if (round == 0) {
        check_shot(w, s, veldra_block(workspace, &launches[s], &conditions[s], NULL, blocks),
                   blocks, NULL);
      } else if (round == 1) {
        check_shot(w, s,
                   veldra_shot(workspace, &launches[s], &conditions[s], NULL, &fairway, blocks,
                               &results[0]),
                   blocks, &results[0]);
      } else if (s + RUN <= SHOTS) {
        if (veldra_shots(workspace, RUN, &launches[s], &conditions[s], NULL, &fairway, blocks,
                         results, statuses) != VELDRA_OK) {
          note(w, "veldra_shots status", s, 0.0);
        }
        for (k = 0; k < RUN; ++k) {
          check_shot(w, s + k, statuses[k], blocks + k * VELDRA_CORE_BLOCK_FLOATS, &results[k]);
        }
      }
    }
  }
  free(blocks);
  free(workspace);
}

#if defined(_WIN32)
static DWORD WINAPI thread_main(LPVOID argument) {
  run((worker *)argument);
  return 0;
}
#else
static void *thread_main(void *argument) {
  run((worker *)argument);
  return NULL;
}
#endif

int main(void) {
  worker workers[THREADS];
  int t, failures = 0;
#if defined(_WIN32)
  HANDLE threads[THREADS];
#else
  pthread_t threads[THREADS];
#endif
  make_shots();
  compute_expected();
  if (expected[0][VELDRA_SUMMARY_POINT_COUNT] != 201.0f) {
    printf("FAIL: the export's block has %g points\n", expected[0][VELDRA_SUMMARY_POINT_COUNT]);
    return 1;
  }
  for (t = 0; t < THREADS; ++t) {
    workers[t].index = t;
    workers[t].failures = 0;
    workers[t].first_failure[0] = '\0';
#if defined(_WIN32)
    threads[t] = CreateThread(NULL, 0, thread_main, &workers[t], 0, NULL);
    if (threads[t] == NULL) {
      printf("FAIL: cannot start thread %d\n", t);
      return 1;
    }
#else
    if (pthread_create(&threads[t], NULL, thread_main, &workers[t]) != 0) {
      printf("FAIL: cannot start thread %d\n", t);
      return 1;
    }
#endif
  }
  for (t = 0; t < THREADS; ++t) {
#if defined(_WIN32)
    WaitForSingleObject(threads[t], INFINITE);
    CloseHandle(threads[t]);
#else
    pthread_join(threads[t], NULL);
#endif
    if (workers[t].failures > 0) {
      printf("FAIL: thread %d: %d failures, first: %s\n", t, workers[t].failures,
             workers[t].first_failure);
      failures += workers[t].failures;
    }
  }
  if (failures > 0) return 1;
  printf("core host: %d threads x %d rounds x %d shots, every block equal to the export's\n",
         THREADS, ROUNDS, SHOTS);
  return 0;
}
