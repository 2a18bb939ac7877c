// A dispersion's flights off the page's thread: the same core module, given the launches, gives
// back their landings. The page splits a cloud between a few of these.
"use strict";
importScripts("veldra-core.js", "veldra.js");
const core = createVeldra().then((module) => VeldraApi.wrapVeldra(module));
self.onmessage = async ({data}) => {
  const veldra = await core;
  try {
    self.postMessage({job: data.job, part: data.part, landed: VeldraApi.landings(veldra, data.list, null)});
  } catch (error) {
    self.postMessage({job: data.job, part: data.part, error: error.message});
  }
};
