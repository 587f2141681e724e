/*
 * The analytics switch of a deployment. Off as delivered: with `enabled` not
 * exactly true nothing is queued, sent or loaded. A deployment that turns it
 * on also sets its server's HTTPS base address (ending in "/") and the
 * Subresource Integrity value of the tracker script that server delivers.
 */
window.VEL_TANOR_MATOMO = {
  enabled: false,
  siteId: 2,
  trackerUrl: '',
};
