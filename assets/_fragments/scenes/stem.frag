<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">
  <path d="M 0 0 Q 3 28 -1 56" fill="none" stroke="#4a2c12" stroke-width="9"/>
  <path d="M 0 0 Q 3 28 -1 56" fill="none" stroke="#5aa83e" stroke-width="4"/>
  <g transform="{{leaf}}"><path d="M 1 34 Q 14 18 26 24 Q 20 40 1 38 Z" fill="#7ccf5a"/></g>
</g>
