// Reports each refusal with the policy text the engine enforced, as it received it.
document.addEventListener('securitypolicyviolation', (e) =>
  report('violation', { directive: e.violatedDirective, policy: e.originalPolicy }));
window.addEventListener('load', () => report('loaded', true));
