<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round">
  <rect x="42" y="160" width="40" height="12" rx="3" fill="#5aa83e"/>
  <rect x="138" y="160" width="40" height="12" rx="3" fill="#5aa83e"/>
  <g stroke-width="3"><circle cx="52" cy="158" r="5" fill="#ff7eb6"/><circle cx="70" cy="158" r="5" fill="#ffcf33"/><circle cx="150" cy="158" r="5" fill="#ffcf33"/><circle cx="168" cy="158" r="5" fill="#ff7eb6"/></g>
  <path d="M 110 186 C 96 176 102 164 110 172 C 118 164 124 176 110 186 Z" fill="#ff7eb6" stroke-width="3"/>
</g>
