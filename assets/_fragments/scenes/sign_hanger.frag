<g stroke="#4a2c12" stroke-width="5" stroke-linejoin="round" stroke-linecap="round">
  <circle cx="0" cy="0" r="30" fill="#ffffff"/>
  <path d="M 0 -8 Q 0 -18 8 -18 Q 14 -14 8 -10 Q 2 -8 0 -2" fill="none" stroke-width="4"/>
  <path d="M 0 -4 L 22 10 L -22 10 Z" fill="none" stroke="#9b5de5" stroke-width="6"/>
  <path d="M 0 -4 L 22 10 L -22 10 Z" fill="none" stroke-width="2"/>
</g>
